// The application's two language sets, put together from their tables and installed.
#include "app/resources/VidmoResources.h"

#include "app/resources/AcceleratorTable.h"
#include "app/resources/DialogTable.h"
#include "app/resources/IconArtwork.h"
#include "app/resources/MenuTable.h"
#include "app/resources/StringTable.h"
#include "app/resources/ToolBarArtwork.h"
#include "app/resources/ids/Resource.h"

// Builds the complete resource set of one language from the separate tables and hands the two sets
// to Resources. Accelerators, toolbar and icons are the same in both; strings, menus and dialogs
// are made for the language.
ResourceSet VidmoResourceSet(LANGID language)
{
    ResourceSet set;
    // The language is settled first, so the set's own label and the tables built from it agree
    // even for an unsupported value.
    set.language = language == LANG_CHINESE_PRC ? LANG_CHINESE_PRC : LANG_ENGLISH_US;
    set.strings = StringTable(set.language);
    set.menus = MenuTable(set.language);
    set.accelerators.emplace(IDR_MAINFRAME, AcceleratorTable());
    set.toolBars.emplace(IDR_MAINFRAME, MainToolBar());
    set.dialogs = DialogTable(set.language);
    set.icons.emplace(IDR_MAINFRAME, ApplicationIcon());
    set.icons.emplace(IDR_VIDMOTYPE, DocumentIcon());
    return set;
}

void InstallVidmoResources()
{
    Resources::Install(VidmoResourceSet(LANG_ENGLISH_US));
    Resources::Install(VidmoResourceSet(LANG_CHINESE_PRC));
}
