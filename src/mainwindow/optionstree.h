#pragma once

#include <QList>
#include <QString>

// The options window without its widgets: the tree of option areas, which page a node shows,
// the caption of the placeholder page, and the resizing rule.

struct OptionNode {
    QString key;        // "general" for a folder, "general:start" for a page
    QString parentKey;  // empty for a folder
    QString text;
    QString image;
    QString selectedImage;  // the same as image unless the node has its own
};

// Every node in the order it is added: each folder, then its pages.
const QList<OptionNode>& OptionTreeNodes();

// The page that a node key shows: 1 start, 2 login, 3 debug, 4 language, 0 everything else.
int OptionPageFor(const QString& nodeKey);

// Page 0's caption: the node's text for a folder, "parent text / node text" for a page.
QString OptionPlaceholderCaption(const QString& nodeKey, const QString& nodeText,
                                 const QString& parentText);

// Sizes in twips from the window's outer size: the tree H - 530 high, every page H - 595 high
// and W - 2970 wide. A size that would be negative is left out (the control keeps its size).
struct OptionsLayout {
    int treeHeight = -1;  // -1: unchanged
    int pageHeight = -1;
    int pageWidth = -1;
};
OptionsLayout OptionsLayoutFor(int outerHeightTwips, int outerWidthTwips);
