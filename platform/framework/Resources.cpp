// Resources: the installed language sets and the lookups in the current one.
#include "platform/framework/Resources.h"

#include <QPixmap>

namespace {

// Keeps one resource set per language in a single process-wide registry and answers lookups by
// number from it. Install fills the registry; the Find functions and the string functions then go
// through one template that tries the current language before English. The current language is
// worked out afresh at each lookup from the override or the system locale, so a change of override
// takes effect at once.
struct Registry {
    std::map<LANGID, ResourceSet> sets;
    LANGID languageOverride = 0;
};

Registry& TheRegistry()
{
    // Built on the first call, so it is ready however early a caller needs it.
    static Registry registry;
    return registry;
}

// The entry of nID in the current language's table, else in the English one, else null.
template <typename Value>
const Value* Find(std::map<UINT, Value> ResourceSet::*table, UINT nID)
{
    const auto& sets = TheRegistry().sets;
    // An entry that exists but is empty still counts as found and stops the search. With English
    // current, a miss just searches the same set twice.
    for (LANGID language : {Resources::Language(), LANG_ENGLISH_US}) {
        const auto set = sets.find(language);
        if (set == sets.end())
            continue;
        const auto& entries = set->second.*table;
        const auto entry = entries.find(nID);
        if (entry != entries.end())
            return &entry->second;
    }
    return nullptr;
}

} // namespace

void Resources::Install(ResourceSet set)
{
    // Copied out first so that the map key does not refer into the set being moved from.
    const LANGID language = set.language;
    TheRegistry().sets.insert_or_assign(language, std::move(set));
}

void Resources::Clear() { TheRegistry().sets.clear(); }

bool Resources::IsInstalled(LANGID language) { return TheRegistry().sets.contains(language); }

LANGID Resources::Language()
{
    const LANGID language = TheRegistry().languageOverride;
    if (language != 0)
        return language;
    // The first language the user reads (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) picks the set.
    const QLocale system = QLocale::system();
    const QStringList languages = system.uiLanguages();
    return LanguageForLocale(languages.isEmpty() ? system : QLocale(languages.first()));
}

LANGID Resources::LanguageForLocale(const QLocale& locale)
{
    if (locale.language() != QLocale::Chinese)
        return LANG_ENGLISH_US;
    // Either test is enough: zh_Hant_CN passes by territory despite its script, while zh_TW fails
    // both and gets English.
    if (locale.script() == QLocale::SimplifiedChineseScript || locale.territory() == QLocale::China)
        return LANG_CHINESE_PRC;
    return LANG_ENGLISH_US;
}

void Resources::SetLanguageOverride(LANGID language) { TheRegistry().languageOverride = language; }

QString Resources::LoadString(UINT nID)
{
    const QString* text = Find(&ResourceSet::strings, nID);
    return text ? *text : QString();
}

QString Resources::LoadStringOr(UINT nID, const QString& fallback)
{
    // Tests presence, not emptiness: an installed empty string is returned as it is, and fallback
    // serves only when the English set lacks the string too.
    return HasString(nID) ? LoadString(nID) : fallback;
}

bool Resources::HasString(UINT nID) { return Find(&ResourceSet::strings, nID) != nullptr; }

QString Resources::Prompt(UINT nID)
{
    const QString text = LoadString(nID);
    return text.section(QLatin1Char('\n'), 0, 0);
}

QString Resources::ToolTip(UINT nID)
{
    const QString text = LoadString(nID);
    const qsizetype newline = text.indexOf(QLatin1Char('\n'));
    // "Open a file\nOpen" gives "Open"; any later newline stays in the tip.
    return newline < 0 ? QString() : text.mid(newline + 1);
}

const MenuResource* Resources::FindMenu(UINT nID) { return Find(&ResourceSet::menus, nID); }

const std::vector<AcceleratorResource>* Resources::FindAccelerators(UINT nID)
{
    return Find(&ResourceSet::accelerators, nID);
}

const ToolBarResource* Resources::FindToolBar(UINT nID) { return Find(&ResourceSet::toolBars, nID); }

const DialogTemplate* Resources::FindDialog(UINT nID) { return Find(&ResourceSet::dialogs, nID); }

const IconResource* Resources::FindIcon(UINT nID) { return Find(&ResourceSet::icons, nID); }

QIcon Resources::LoadIcon(UINT nID)
{
    QIcon icon;
    if (const IconResource* resource = FindIcon(nID)) {
        for (const QImage& image : resource->images)
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

// Saves the raw override, not Language(), so a saved 0 goes back to following the locale. Nested
// objects must end in reverse order, as locals do.
Resources::ScopedLanguage::ScopedLanguage(LANGID language) : m_previous(TheRegistry().languageOverride)
{
    SetLanguageOverride(language);
}

Resources::ScopedLanguage::~ScopedLanguage() { SetLanguageOverride(m_previous); }
