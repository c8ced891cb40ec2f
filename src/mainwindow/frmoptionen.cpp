/*
 * Lets the user change stored options, the list of programs started along with the client, and the
 * language of its texts. Choosing a tree node maps its key to a page index, and showPage leaves
 * just that page visible; areas without a page of their own share page 0. A check box is bound to
 * a bool inside options_, and a toggle runs through onFlagToggled, which applies side effects,
 * saves the whole record for nickName_ and signals the change. Language packs reach the controls
 * by object name. The constructor builds tree and pages; Init selects the first node and fills the
 * language list afterwards.
 */
#include "mainwindow/frmoptionen.h"
#include "mainwindow/ownserversbox.h"

#include "app/appstate.h"
#include "app/startprograms.h"
#include "widgets/icons.h"
#include "mainwindow/optionicons.h"
#include "mainwindow/optionstree.h"
#include "platform/qttranslations.h"
#include "platform/services.h"
#include "platform/twips.h"
#include "session/sessioncontext.h"
#include "widgets/twipsgeometry.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QTreeWidgetItemIterator>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace {

// Items are recognised by the key stored under this role, not by their text, because relabelTree
// replaces the text when a language pack is applied.
constexpr int kKeyRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kSelectedImageRole = Qt::UserRole + 2;
constexpr int kPageCount = 5;

const QRect kTree(8, 8, 169, 320);    // 120,120 twips; height follows the window
// Converted at 15 twips to the pixel: 2760 / 15 = 184 for the left edge and 6255 / 15 = 417 for
// the width.
const QRect kPage(184, 0, 417, 322);  // 2760,0 twips, 6255 wide

// Gives the spoken form of a caption: "&Neu" becomes "Neu". Every ampersand goes, so a doubled one
// that stands for a real "&" disappears as well.
QString plain(QString text) {
    return text.remove(QLatin1Char('&'));
}

}  // namespace

// nickName_ is declared before options_ and so is initialised first, which LoadUserOptions relies
// on. The name is kept for the life of the window, so later saves go to the user whose options
// were loaded. texts_ receives the window before its controls exist; that works because its
// constructor merely keeps the pointer and looks controls up later.
frmOptionen::frmOptionen(SessionContext& session, QWidget* mainWindow, QWidget* parent)
    : MdiChild(session, parent),
      main_(mainWindow),
      texts_(this, QStringLiteral("frmOptionen")),
      nickName_(App().CurrentNickName),
      options_(LoadUserOptions(nickName_)) {
    setWindowTitle(QStringLiteral("Optionen"));
    // Equal to the window title on purpose: setLangCaption in LangWidgetTarget carries a new title
    // over to the accessible name only while the two are the same.
    setAccessibleName(QStringLiteral("Optionen"));
    setWindowIcon(VqxIcon(QStringLiteral("options")));
    setFont(UiFont(9));
    chooseProgram_ = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Programm auswählen"),
                                            QDir::homePath());
    };
    buildTree();
    buildPages();
    // QRect::right() and bottom() name the last pixel inside, so this gives 600 + 1 = 601 wide and
    // 327 + 8 = 335 high. The resize comes after the tree and pages are built because resizeEvent
    // leads to applyLayout, which uses both.
    resize(kPage.right() + 1, kTree.bottom() + 8);
}

// A window deleted with its frame unloads here, while all of it still exists.
frmOptionen::~frmOptionen() {
    unload();
}

void frmOptionen::Init() {
    loadChild(QStringLiteral("options"));
    QTreeWidgetItem* first = node(QStringLiteral("general"));
    tviOptions_->scrollToItem(first);
    tviOptions_->setCurrentItem(first);
    // setCurrentItem reports through currentItemChanged only when the current item really changes.
    // The direct call shows the page in the other case too; running twice does no harm, as it sets
    // the same caption and visibility again.
    onNodeChosen(first);
    listLanguageFiles();
}

void frmOptionen::showWindow() {
    // Inside the child area the visible window is the QMdiSubWindow around this widget, so that
    // one has to be shown. Without such a parent the widget is its own outer window.
    QWidget* outer = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    if (!outer->isVisible()) outer->show();
    focusWindow();
}

// ---- Tree ----

void frmOptionen::buildTree() {
    tviOptions_ = new QTreeWidget(this);
    tviOptions_->setObjectName(QStringLiteral("tviOptions"));
    tviOptions_->setAccessibleName(QStringLiteral("Optionsbereiche"));
    tviOptions_->setHeaderHidden(true);
    tviOptions_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tviOptions_->setGeometry(kTree);
    QHash<QString, QTreeWidgetItem*> folders;
    for (const OptionNode& n : OptionTreeNodes()) {
        // A parent has to precede its children in OptionTreeNodes(). A node whose parent key is
        // not yet in the hash becomes a top-level item, and since only top-level items are entered
        // there, the tree is at most two levels deep.
        QTreeWidgetItem* parent = folders.value(n.parentKey);
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tviOptions_);
        item->setText(0, n.text);
        item->setData(0, kKeyRole, n.key);
        item->setData(0, kImageRole, n.image);
        item->setData(0, kSelectedImageRole, n.selectedImage);
        item->setIcon(0, OptionTreeIcon(n.image, n.selectedImage));
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        if (parent) {
            parent->setExpanded(true);  // every page is made visible as it is added
        } else {
            folders.insert(n.key, item);
        }
    }
    // Connected after the tree is filled, so building it cannot call onNodeChosen while
    // fraOptions_ is still empty. Two signals are needed: currentItemChanged covers the keyboard,
    // itemClicked a click on the node that is already current.
    connect(tviOptions_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { onNodeChosen(item); });
    connect(tviOptions_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { onNodeChosen(item); });
}

// Walks the whole tree and returns the first item with this key, or null when there is none;
// callers that use the item directly must know that the key exists.
QTreeWidgetItem* frmOptionen::node(const QString& key) const {
    for (QTreeWidgetItemIterator it(tviOptions_); *it; ++it) {
        if ((*it)->data(0, kKeyRole).toString() == key) return *it;
    }
    return nullptr;
}

void frmOptionen::onNodeChosen(QTreeWidgetItem* item) {
    if (!item) return;
    const QString key = item->data(0, kKeyRole).toString();
    // Index 0 is the shared placeholder page. Its title is worked out anew from the node and its
    // parent on each choice, so it also picks up translated node texts.
    const int index = OptionPageFor(key);
    if (index == 0) {
        const QString parentText = item->parent() ? item->parent()->text(0) : QString();
        const QString caption = OptionPlaceholderCaption(key, item->text(0), parentText);
        fraOptions_.at(0)->setTitle(caption);
        fraOptions_.at(0)->setAccessibleName(plain(caption));
    }
    showPage(index);
}

// The index is the position in fraOptions_. With index 3 the fourth page is shown and the others
// are hidden; an index past the end hides them all.
void frmOptionen::showPage(int index) {
    for (int i = 0; i < fraOptions_.size(); ++i) {
        fraOptions_.at(i)->setVisible(i == index);
    }
}

// Node texts from the options window's string table, keyed by node key; German otherwise.
void frmOptionen::relabelTree() {
    for (const OptionNode& n : OptionTreeNodes()) {
        if (QTreeWidgetItem* item = node(n.key)) {
            item->setText(0, GetLangString(*this, n.key, n.text, QString()));
        }
    }
    // The placeholder title is made from node texts, so choosing the current node again brings it
    // in line with the new ones. With no current item the call returns at once.
    onNodeChosen(tviOptions_->currentItem());
}

// ---- Pages ----

QGroupBox* frmOptionen::addPage(int index, const QString& caption) {
    // The index goes only into the object name, such as "fraOptions(1)", under which language
    // packs find the frame. The page's real number is its place in fraOptions_, so pages must be
    // added in ascending order without gaps.
    auto* frame = new QGroupBox(caption, this);
    frame->setObjectName(QStringLiteral("fraOptions(%1)").arg(index));
    frame->setAccessibleName(caption);
    frame->setGeometry(kPage);
    frame->hide();
    fraOptions_.append(frame);
    return frame;
}

QLabel* frmOptionen::addLabel(QWidget* page, const char* name, const QString& text,
                              const QRect& place) {
    auto* label = new QLabel(text, page);
    label->setObjectName(QLatin1String(name));
    label->setAccessibleName(text);
    label->setGeometry(place);
    return label;
}

// value must point into options_, which lives as long as the box, because the toggle handler
// writes through it later. The stored state is set before the signal is connected; otherwise
// building the page would already save options.
QCheckBox* frmOptionen::addCheckBox(QWidget* page, const char* name, const QString& text, int top,
                                    bool* value) {
    auto* box = new QCheckBox(text, page);
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(plain(text));
    box->setGeometry(12, top, 390, 20);
    box->setChecked(*value);
    connect(box, &QCheckBox::toggled, this,
            [this, box, value](bool on) { onFlagToggled(box, value, on); });
    return box;
}

// The order of these calls is the page numbering: the placeholder has to come first to be page 0,
// and the feature pages continue after page 4.
void frmOptionen::buildPages() {
    buildPlaceholderPage();
    buildStartPage();
    buildLoginPage();
    buildDebugPage();
    buildLanguagePage();
    buildFeaturePages();
}

void frmOptionen::buildPlaceholderPage() {
    QGroupBox* page = addPage(0, QStringLiteral("Optionen"));
    lblNoOptions_ = addLabel(page, "lblNoOptions",
                             QStringLiteral("Zu diesem Objekt sind noch keine Optionen verfügbar"),
                             QRect(12, 24, 390, 40));
    lblNoOptions_->setWordWrap(true);
    lblNoOptions_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void frmOptionen::buildStartPage() {
    QGroupBox* page = addPage(1, QStringLiteral("Allgemein / Start"));
    addCheckBox(page, "chkAutoStartWithWindows", QStringLiteral("Automatisch mit Windows starten"),
                24, &options_.Start.AutoStartWithWindows);
    QCheckBox* online = addCheckBox(page, "chkAutoStartWhenOnline",
                                    QStringLiteral("Bei Internetverbindung starten"), 46,
                                    &options_.Start.AutoStartWhenOnline);
    online->setToolTip(QStringLiteral("Wird gespeichert, wirkt auf diesem System aber nicht."));
    addCheckBox(page, "chkCheckForUpdates", QStringLiteral("Auf Clientupdates prüfen"), 68,
                &options_.Start.CheckForUpdates);
    QLabel* label =
        addLabel(page, "lblRunOnStart", QStringLiteral("Folgende Programme mitstarten:"),
                 QRect(12, 98, 390, 18));
    lstRunOnStart_ = new QListWidget(page);
    lstRunOnStart_->setObjectName(QStringLiteral("lstRunOnStart"));
    lstRunOnStart_->setAccessibleName(QStringLiteral("Folgende Programme mitstarten"));
    lstRunOnStart_->setGeometry(12, 118, 290, 130);
    // Rows and entries of RunOnStart correspond one to one from here on; addProgram and
    // removeProgram change both together, since removal goes by row number.
    lstRunOnStart_->addItems(options_.Start.RunOnStart);
    label->setBuddy(lstRunOnStart_);
    cmdAddRunOnStart_ = new QPushButton(QStringLiteral("&Neu"), page);
    cmdAddRunOnStart_->setObjectName(QStringLiteral("cmdAddRunOnStart"));
    cmdAddRunOnStart_->setAccessibleName(QStringLiteral("Neu"));
    cmdAddRunOnStart_->setGeometry(310, 118, 95, 25);
    cmdRemoveRunOnStart_ = new QPushButton(QStringLiteral("&Entfernen"), page);
    cmdRemoveRunOnStart_->setObjectName(QStringLiteral("cmdRemoveRunOnStart"));
    cmdRemoveRunOnStart_->setAccessibleName(QStringLiteral("Entfernen"));
    cmdRemoveRunOnStart_->setGeometry(310, 148, 95, 25);
    connect(cmdAddRunOnStart_, &QPushButton::clicked, this, &frmOptionen::addProgram);
    QCheckBox* tray =
        addCheckBox(page, "chkTrayIcon", QStringLiteral("Symbol im Infobereich anzeigen"), 258,
                    &options_.Start.TrayIcon);
    tray->setToolTip(QStringLiteral("Nur wo die Arbeitsumgebung einen Infobereich bietet."));
    QCheckBox* closeToTray =
        addCheckBox(page, "chkCloseToTray", QStringLiteral("Beim Schließen in den Infobereich"),
                    280, &options_.Start.CloseToTray);
    // Hiding the frame needs the icon that brings it back.
    closeToTray->setEnabled(options_.Start.TrayIcon);
    // Only the enabled state follows the tray switch. The stored CloseToTray value stays as it
    // was, so turning the icon on again brings back the earlier choice.
    connect(tray, &QCheckBox::toggled, closeToTray, &QWidget::setEnabled);
    connect(cmdRemoveRunOnStart_, &QPushButton::clicked, this, &frmOptionen::removeProgram);
}

void frmOptionen::buildLoginPage() {
    QGroupBox* page = addPage(2, QStringLiteral("Allgemein / Login"));
    addCheckBox(page, "chkSaveNickname", QStringLiteral("Nickname speichern"), 24,
                &options_.Login.SaveNickname);
    addCheckBox(page, "chkSavePassword", QStringLiteral("Passwort speichern"), 46,
                &options_.Login.SavePassword);
    addCheckBox(page, "chkAutoLogin", QStringLiteral("Automatisch einloggen"), 68,
                &options_.Login.AutoLogin);
    addCheckBox(page, "chkReconnect", QStringLiteral("Nach Verbindungsabbruch neu verbinden"), 90,
                &options_.Login.Reconnect);
    auto* servers = new OwnServersBox(page);
    servers->move(12, 120);
}

void frmOptionen::buildDebugPage() {
    QGroupBox* page = addPage(3, QStringLiteral("Allgemein / Debug"));
    addCheckBox(page, "chkLogLoginErrors", QStringLiteral("Loginfehler protokollieren"), 24,
                &options_.Debug.LogLoginErrors);
    addCheckBox(page, "chkCompleteDebuglog", QStringLiteral("Kompletten Debuglog erstellen"), 46,
                &options_.Debug.CompleteDebugLog);
    QCheckBox* console =
        addCheckBox(page, "chkEnableDebugConsole", QStringLiteral("Debugkonsole aktivieren"), 68,
                    &options_.Debug.EnableDebugConsole);
    // The console switch may have been turned by "/debug" since the option was stored.
    const QSignalBlocker block(console);
    // With signals blocked this changes only the picture of the box. Otherwise a difference would
    // run through onFlagToggled and be saved as the user's stored option.
    console->setChecked(App().DebugConsoleEnabled);
}

void frmOptionen::buildLanguagePage() {
    QGroupBox* page = addPage(4, QStringLiteral("Allgemein / Sprache"));
    QLabel* files =
        addLabel(page, "lblLangFiles", QStringLiteral("Sprachdatei:"), QRect(12, 24, 200, 18));
    lstLangFiles_ = new QListWidget(page);
    lstLangFiles_->setObjectName(QStringLiteral("lstLangFiles"));
    lstLangFiles_->setAccessibleName(QStringLiteral("Sprachdatei"));
    lstLangFiles_->setGeometry(12, 44, 200, 160);
    files->setBuddy(lstLangFiles_);
    addLabel(page, "lblLangName", QStringLiteral("Sprache:"), QRect(228, 44, 60, 18));
    lblLang_ = addLabel(page, "lblLang", QString(), QRect(292, 44, 118, 18));
    addLabel(page, "lblLangAutorName", QStringLiteral("Autor:"), QRect(228, 66, 60, 18));
    lblLangAutor_ = addLabel(page, "lblLangAutor", QString(), QRect(292, 66, 118, 36));
    for (QLabel* value : {lblLang_, lblLangAutor_}) {
        value->setFont(UiFont(9, true));
        // These two texts come out of the pack file; as plain text, any markup in them is shown
        // literally instead of being rendered.
        value->setTextFormat(Qt::PlainText);
        value->setWordWrap(true);
        value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    connect(lstLangFiles_, &QListWidget::currentRowChanged, this, &frmOptionen::applyLanguageFile);
}

// ---- Stored options ----

void frmOptionen::onFlagToggled(QCheckBox* box, bool* value, bool on) {
    if (value == &options_.Start.AutoStartWithWindows) {
        QString error;
        if (!SetAutostartEntry(on, QCoreApplication::applicationFilePath(), &error)) {
            App().Services->messageBox(error, IPlatformServices::Icon::Error,
                                       IPlatformServices::Buttons::Ok, QStringLiteral("Autostart"));
            const QSignalBlocker block(box);
            box->setChecked(!on);
            return;
        }
    } else if (value == &options_.Debug.CompleteDebugLog) {
        App().CompleteDebugLog = on;
    } else if (value == &options_.Debug.EnableDebugConsole) {
        App().DebugConsoleEnabled = on;
    }
    *value = on;
    SaveUserOptions(options_, nickName_);
    emit userOptionsChanged();
}

void frmOptionen::addProgram() {
    const QString chosen = chooseProgram_ ? chooseProgram_() : QString();
    // An empty answer means that the dialog was cancelled, so the method ends without a message.
    if (chosen.isEmpty()) return;
    const QFileInfo info(chosen);
    if (!info.isFile() || !info.isExecutable()) {
        App().Services->messageBox(
            QStringLiteral("\"%1\" ist kein ausführbares Programm und wurde nicht hinzugefügt.")
                .arg(QDir::toNativeSeparators(chosen)),
            IPlatformServices::Icon::Warning, IPlatformServices::Buttons::Ok,
            QStringLiteral("Programme mitstarten"));
        return;
    }
    // The absolute path is what gets stored and compared, so the same file chosen again is
    // recognised as a duplicate and ignored silently.
    const QString program = info.absoluteFilePath();
    if (options_.Start.RunOnStart.contains(program)) return;
    options_.Start.RunOnStart << program;
    lstRunOnStart_->addItem(program);
    SaveUserOptions(options_, nickName_);
}

void frmOptionen::removeProgram() {
    const int row = lstRunOnStart_->currentRow();
    // The current row is -1 when nothing is selected. The upper bound guards removeAt against a
    // row without a stored entry.
    if (row < 0 || row >= options_.Start.RunOnStart.size()) return;
    options_.Start.RunOnStart.removeAt(row);
    // takeItem hands ownership of the item to the caller, so it has to be deleted here.
    delete lstRunOnStart_->takeItem(row);
    SaveUserOptions(options_, nickName_);
}

// ---- Language ----

// By name, as the file system of the original platform returns them; only files, so a folder
// named like a pack is not offered.
void frmOptionen::listLanguageFiles() {
    // A change of the current row applies a language pack, so the signals stay blocked while the
    // list is emptied and refilled.
    const QSignalBlocker block(lstLangFiles_);
    lstLangFiles_->clear();
    const QDir folder(App().ProgramFolder);
    lstLangFiles_->addItems(folder.entryList(
        {QStringLiteral("*.lng")}, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase));
}

void frmOptionen::applyLanguageFile(int row) {
    QListWidgetItem* item = lstLangFiles_->item(row);
    // currentRowChanged also reports -1 when no row is current; item() then gives null and the
    // language stays as it is.
    if (!item) return;
    // Checked before anything is loaded, so a refused file leaves the texts of both windows
    // unchanged.
    if (IsLanguagePackTooLarge(ProgramFile(item->text()))) {
        App().Services->messageBox(
            QStringLiteral("Die Sprachdatei \"%1\" ist größer als 1 MB und wurde nicht geladen.")
                .arg(item->text()),
            IPlatformServices::Icon::Warning, IPlatformServices::Buttons::Ok,
            QStringLiteral("Sprachdatei"));
        return;
    }
    LangWidgetTarget mainTexts(main_, QStringLiteral("frmMain"));
    // main_ is a QPointer and turns null once the main window is gone; the pack is then loaded
    // without a target. This window follows in a separate step, which takes the pack from
    // App().CurrentLangFile.
    LoadLanguagePack(ProgramFile(item->text()), main_ ? &mainTexts : nullptr);
    ApplyLanguagePack(*this, App().CurrentLangFile, QString());
    // Set after ApplyLanguagePack, because the pack may caption this label itself and the language
    // name has to win. A pack without the string leaves the label empty.
    lblLang_->setText(GetLangString(*this, QStringLiteral("LanguageName"), QString(), QString()));
    // Qt's own texts follow the pack's language where Qt knows it.
    const QLocale language = LocaleForLanguageName(lblLang_->text());
    // The C locale stands for a language name that was not recognised; Qt's present translation is
    // then kept.
    if (language != QLocale::c()) {
        UseQtTranslations(language);
    }
    lblLang_->setAccessibleName(lblLang_->text());
    lblLangAutor_->setText(
        GetLangString(*this, QStringLiteral("LanguageAutor"), QString(), QString()));
    lblLangAutor_->setAccessibleName(lblLangAutor_->text());
    relabelTree();
    session().taskbar.UpdateTaskbarTab(this, QString());
}

void frmOptionen::setLangCaption(const QString& caption) {
    // This and the next three methods pass the pack's entries on to texts_, which looks the
    // controls up in the "frmOptionen" section of the control table.
    texts_.setLangCaption(caption);
}

void frmOptionen::setLangControlCaption(const QString& control, const QString& text) {
    texts_.setLangControlCaption(control, text);
}

void frmOptionen::setLangControlToolTip(const QString& control, const QString& text) {
    texts_.setLangControlToolTip(control, text);
}

void frmOptionen::langApplied() {
    texts_.langApplied();
}

// ---- Layout ----

void frmOptionen::resizeEvent(QResizeEvent* event) {
    MdiChild::resizeEvent(event);
    applyLayout();
}

// The rule is given for the window's outer size, frame and title bar included.
void frmOptionen::applyLayout() {
    QWidget* outer = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    const QSize outerTwips = twips::fromPixels(outer->size());
    const OptionsLayout layout = OptionsLayoutFor(outerTwips.height(), outerTwips.width());
    resizeFromTwips(tviOptions_, -1, layout.treeHeight);  // the width stays
    // Hidden pages are resized too, so a page already has the right size when showPage brings it
    // up.
    for (QGroupBox* frame : fraOptions_) {
        resizeFromTwips(frame, layout.pageWidth, layout.pageHeight);
    }
}
