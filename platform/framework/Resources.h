// Resources: the menus, accelerators, toolbars, dialogs, icons and strings of one language set at a time.
#pragma once

#include "platform/framework/DialogTemplate.h"
#include "platform/framework/ResourceIds.h"

#include <QIcon>
#include <QImage>
#include <QKeySequence>
#include <QLocale>
#include <QSize>
#include <QString>
#include <map>
#include <vector>

// One entry of a menu: a popup (with items of its own), a command item, or a separator.
struct MenuItemResource {
    // With its '&' mnemonic and, after a '\t', the text of its accelerator ("&New\tCtrl+N").
    QString text;
    UINT nID = 0;       // the command; 0 for a separator or a popup
    bool popup = false; // items holds the popup's entries
    bool separator = false;
    bool grayed = false; // shown disabled until an update handler enables it
    std::vector<MenuItemResource> items;
};

// A menu resource: its top-level entries, in order. A menu bar's are all popups; a pop-up
// menu resource holds one popup whose items are the pop-up's.
struct MenuResource {
    std::vector<MenuItemResource> popups;
};

// One accelerator: the keys and the command they send.
struct AcceleratorResource {
    QKeySequence keys;
    UINT nID = 0;
};

// A toolbar: its buttons' commands in order, 0 for a gap, and one picture per non-gap
// button in the same order, each buttonSize pixels.
struct ToolBarResource {
    QSize buttonSize{16, 15};
    std::vector<UINT> buttons;
    std::vector<QImage> pictures;
};

// An icon: the same picture at several sizes, largest first.
struct IconResource {
    std::vector<QImage> images;
};

// Everything of one language. The application fills one per language at start-up.
struct ResourceSet {
    LANGID language = LANG_ENGLISH_US;
    std::map<UINT, QString> strings;
    std::map<UINT, MenuResource> menus;
    std::map<UINT, std::vector<AcceleratorResource>> accelerators;
    std::map<UINT, ToolBarResource> toolBars;
    std::map<UINT, DialogTemplate> dialogs;
    std::map<UINT, IconResource> icons;
};

// The installed sets and the current language. Everything here is used on the user-interface
// thread. A lookup takes the current language's set; a resource missing there comes from the
// English set, as a neutral fallback. Nothing found gives an empty string or a null pointer.
class Resources {
public:
    // Adds (or replaces) the set of set.language.
    static void Install(ResourceSet set);
    // Removes every installed set (tests).
    static void Clear();
    static bool IsInstalled(LANGID language);

    // The language lookups use: the override when one is set, else the one the user's first
    // interface language picks (see LanguageForLocale).
    static LANGID Language();
    // Chinese (PRC) for Chinese written in simplified characters or spoken in China
    // (zh_CN, zh_Hans, zh_SG), English (United States) for every other locale.
    static LANGID LanguageForLocale(const QLocale& locale);
    // Makes lookups use language instead of the locale's, until cleared with 0.
    static void SetLanguageOverride(LANGID language);

    // String nID; empty when there is none.
    static QString LoadString(UINT nID);
    static bool HasString(UINT nID);
    // String nID, or fallback when the installed set has none.
    static QString LoadStringOr(UINT nID, const QString& fallback);
    // The part of string nID before its first '\n' (a command's status-bar prompt) and the
    // part after it (its tool tip); empty when there is no such part.
    static QString Prompt(UINT nID);
    static QString ToolTip(UINT nID);

    // Borrowed pointers into the installed set: valid until the next Install or Clear.
    static const MenuResource* FindMenu(UINT nID);
    static const std::vector<AcceleratorResource>* FindAccelerators(UINT nID);
    static const ToolBarResource* FindToolBar(UINT nID);
    static const DialogTemplate* FindDialog(UINT nID);
    static const IconResource* FindIcon(UINT nID);
    // Icon nID with every size it holds; a null icon when there is none. Needs the GUI application.
    static QIcon LoadIcon(UINT nID);

    // While the object lives, lookups use its language (tests).
    class ScopedLanguage {
    public:
        explicit ScopedLanguage(LANGID language);
        ~ScopedLanguage();
        ScopedLanguage(const ScopedLanguage&) = delete;
        ScopedLanguage& operator=(const ScopedLanguage&) = delete;

    private:
        LANGID m_previous;
    };
};
