#pragma once

#include "app/useroptions.h"
#include "lang/modmlang.h"
#include "mainwindow/langcontrols.h"
#include "widgets/mdichild.h"

#include <QPointer>

#include <functional>

class QCheckBox;
class QPlainTextEdit;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// "Optionen": the tree of option areas on the left, the selected page on the right. The pages
// "Allgemein / Start", "Login" and "Debug" keep their values per user in the settings store;
// "Sprache" applies a language pack to the main window and to this window.
class frmOptionen : public MdiChild, public ILangTarget {
    Q_OBJECT
public:
    // mainWindow: the frame whose texts a chosen language pack replaces as well.
    frmOptionen(SessionContext& session, QWidget* mainWindow, QWidget* parent = nullptr);
    ~frmOptionen() override;

    // Called once after the window has been placed in the frame.
    void Init();
    void showWindow();

    // ILangTarget.
    QString langWindowName() const override { return QStringLiteral("frmOptionen"); }
    void setLangCaption(const QString& caption) override;
    void setLangControlCaption(const QString& control, const QString& text) override;
    void setLangControlToolTip(const QString& control, const QString& text) override;
    void langApplied() override;

    // Asks for a program to add to the start list (a file dialog; tests put a script here).
    void setProgramChooser(std::function<QString()> chooser) {
        chooseProgram_ = std::move(chooser);
    }

    // The tree's node of a page key.
    QTreeWidgetItem* node(const QString& key) const;

signals:
    // A stored option changed; open windows that follow options take it up at once.
    void userOptionsChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildTree();
    void buildPages();
    void buildPlaceholderPage();
    void buildStartPage();
    void buildLoginPage();
    void buildDebugPage();
    void buildLanguagePage();
    // Pages of the client's own features (defined in optionfeaturepages.cpp).
    void buildFeaturePages();
    void buildAutoJoinPage();
    void buildHighlightPage();
    void buildSpellingPage();
    void buildLogPage(int index, const QString& caption, const char* checkName, bool* value,
                      const char* buttonName, const QString& folder);
    QPlainTextEdit* addTextList(QWidget* page, const char* name, const QString& label,
                                const char* labelName, const QString& settingName,
                                const QString& fallback);
    QGroupBox* addPage(int index, const QString& caption);
    QCheckBox* addCheckBox(QWidget* page, const char* name, const QString& text, int top,
                           bool* value);
    QLabel* addLabel(QWidget* page, const char* name, const QString& text, const QRect& place);
    void onNodeChosen(QTreeWidgetItem* item);
    void showPage(int index);
    void onFlagToggled(QCheckBox* box, bool* value, bool on);
    void addProgram();
    void removeProgram();
    void listLanguageFiles();
    void applyLanguageFile(int row);
    void relabelTree();
    void applyLayout();

    QPointer<QWidget> main_;
    LangWidgetTarget texts_;
    QString nickName_;
    UserOptions options_;
    std::function<QString()> chooseProgram_;

    QTreeWidget* tviOptions_ = nullptr;
    QList<QGroupBox*> fraOptions_;
    QLabel* lblNoOptions_ = nullptr;
    QListWidget* lstRunOnStart_ = nullptr;
    QPushButton* cmdAddRunOnStart_ = nullptr;
    QPushButton* cmdRemoveRunOnStart_ = nullptr;
    QListWidget* lstLangFiles_ = nullptr;
    QLabel* lblLang_ = nullptr;
    QLabel* lblLangAutor_ = nullptr;
};
