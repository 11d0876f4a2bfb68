// TEditForm: the document window, one text file in a plain-text editor.
#pragma once

#include "forms/ChildWin.h"
#include "platform/FileTextEdit.h"
#include "platform/NativePath.h"
#include "platform/Prompts.h"
#include "platform/TextFile.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <functional>

class QAction;
class QMdiArea;
class QMenu;
namespace platform {
class SimpleStatusBar;
class TFindDialog;
} // namespace platform

class TEditForm : public TMDIChild
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TEditForm)

public:
    explicit TEditForm(QMdiArea *clientWindow);

    // Components of the form, in the order of its description.
    platform::FileTextEdit *RE1 = nullptr;
    QMenu *File1 = nullptr;
    QAction *Close1 = nullptr;
    QAction *Save1 = nullptr;
    platform::SimpleStatusBar *ESB1 = nullptr;
    QAction *N1 = nullptr;
    QAction *Print1 = nullptr;
    QAction *SaveAs1 = nullptr;
    QMenu *Find = nullptr;
    QAction *Text1 = nullptr;
    platform::TFindDialog *FTD = nullptr;
    QAction *N2 = nullptr;

    // The menus that merge into the frame's menu bar while this window is active.
    QList<QMenu *> menus() const;

    // Operations the frame calls.
    void OpenFile(const QString &path);
    void OpenFile(const platform::FilePath &path);
    void SaveFile();
    void SetModified(bool value);
    bool IsModified() const { return FModified; }
    QString DocumentName() const { return FFileName.display; }
    platform::FilePath filePath() const { return FFileName; }
    void SetFileName(const QString &path);
    void SetFileName(const platform::FilePath &path);
    // The window's caption, "INI File" or the document's whole path. The title shows it whole,
    // except while the window is minimised: then it shows the file's name, which tells the
    // small title bars apart where the start of their paths would not.
    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);

    // The editor's whole text, one '\n' per line break; positions count as the editor does.
    QString EditorText() const;

    // Handlers.
    void RE1Change(QObject *Sender);
    void Close1Click(QObject *Sender);
    void Save1Click(QObject *Sender);
    void Print1Click(QObject *Sender);
    void FindSectionsClick(QObject *Sender);
    void Text1Click(QObject *Sender);
    void ShowFindDialog(QObject *Sender, const QString &text);
    void FTDFind(QObject *Sender);
    void SectionItemClick(QObject *Sender);

    // The editor's search: the first match of s, case ignored, that lies wholly within
    // [start, start + length), or -1.
    int FindText(const QString &s, int start, int length) const;
    // The number of characters in the editor's text, one for each line break.
    int textLength() const;
    // The captions of the sections that the scan found when the file was opened, in the
    // order of their headers. Editing the text changes nothing here.
    const QStringList &sectionCaptions() const { return m_sectionCaptions; }
    // The menu item of the section at that place of sectionCaptions(), or nullptr. An item
    // is made when its menu is first shown; asked for before, it is made now, with the rest
    // of its menu.
    QAction *sectionItem(qsizetype index);

    // What the window's own Save As item does; the frame binds it to its Save As command.
    std::function<void(QObject *Sender)> OnSaveAs;

protected:
    void changeEvent(QEvent *event) override;

private:
    void createMenus();
    // How many sections each entry of a menu for count sections stands for: 1 when the menu
    // holds the items themselves, otherwise the sections of each of its submenus.
    qsizetype sectionSpan(qsizetype count) const;
    // Gives menu its entries for the sections [begin, end): one item per caption, in order;
    // beyond what one menu's column on the screen holds, submenus, which make their own
    // entries when they are first about to show.
    void addSectionEntries(QMenu *menu, qsizetype begin, qsizetype end);
    void fillSectionMenu(QMenu *menu);
    // An item owned by menu, not yet in it.
    QAction *newSectionItem(QMenu *menu, const QString &caption);
    void showCaption();
    void nameEditor();
    // Whether the file is no longer the version read or last saved, nor one this program wrote.
    bool changedByAnotherProgram() const;

    platform::FilePath FFileName;
    bool FModified = false;
    platform::TextFormat m_format;
    // The path names a file that is there but that this window could not read: saving would
    // write over contents it never held. Cleared when the user chooses a path (Save As).
    bool m_pathHoldsUnreadFile = false;
    // The version of the file that the window read or last saved: a save asks before writing
    // over another program's changes. Invalid once the user chooses a path (Save As).
    platform::FileStamp m_stamp;
    QStringList m_sectionCaptions;
    // The sections of the submenus that have not been shown yet.
    struct SectionRange
    {
        qsizetype begin;
        qsizetype end;
    };
    QHash<QMenu *, SectionRange> m_unfilledSectionMenus;
    // At most this many items or submenus to a section menu: as many as fit the screen.
    qsizetype m_sectionsPerMenu = 2;
    QString m_caption;
};

// The question before a document is closed, "Save changes to <name>?", with Yes, No and
// Cancel and Yes the default. A document window's Close asks it, and so do the frame's
// Close All and its close query.
platform::Answer askSaveChanges(QWidget *owner, const QString &documentName);
