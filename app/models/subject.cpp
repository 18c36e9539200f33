/*
 * Holds the fixed catalogues of school subjects, professions and basic subjects, and looks entries
 * up by key. Each list is a function-local static, built on the first call and then shared by
 * reference; nothing changes it afterwards. Specializations carry a category that tells the two
 * larger lists apart, while Subject entries have none. The lookups walk the lists in order and
 * return a copy of the entry, or none.
 */
#include "models/subject.h"

namespace {

// The category is a plain Latin-1 literal supplied by the two wrappers below; the texts are taken
// by value and moved into the entry, so temporaries are not copied.
Specialization spec(const char *category, QString key, QString title, QString emoji, quint32 color)
{
    return Specialization{QLatin1String(category), std::move(key), std::move(title), std::move(emoji), color};
}

// Fixes the category to "subject", so that an entry in the school list cannot be given another one
// by mistake.
Specialization school(QString key, QString title, QString emoji, quint32 color)
{
    return spec("subject", std::move(key), std::move(title), std::move(emoji), color);
}

// The counterpart for the profession list, with the category "profession_it".
Specialization profession(QString key, QString title, QString emoji, quint32 color)
{
    return spec("profession_it", std::move(key), std::move(title), std::move(emoji), color);
}

} // namespace

// The reference stays valid until the program ends, so callers may keep it without copying the
// list.
const QList<Specialization> &subjectSpecializations()
{
    // Initialised once, even if several threads make the first call together. The order here is
    // the order in which callers iterate. The colours fit in 24 bits, so the top byte is zero and
    // code that wants an alpha value must add it. An emoji may take several UTF-16 units: U+1F4D6
    // gives a QString of size 2, so treat it as text and not as one character.
    static const QList<Specialization> list{
        school(QStringLiteral("ona_tili_adabiyoti"), QStringLiteral("Ona tili va adabiyoti"),
               QStringLiteral(u"\U0001F4D6"), 0x10B981),
        school(QStringLiteral("matematika"), QStringLiteral("Matematika"), QStringLiteral(u"\U0001F4D0"),
               0x4F46E5),
        school(QStringLiteral("kimyo"), QStringLiteral("Kimyo"), QStringLiteral(u"\u2697\uFE0F"), 0x7C3AED),
        school(QStringLiteral("biologiya"), QStringLiteral("Biologiya"), QStringLiteral(u"\U0001F9EC"),
               0x06B6D4),
        school(QStringLiteral("tarix"), QStringLiteral("Tarix"), QStringLiteral(u"\U0001F4DC"), 0xF59E0B),
        school(QStringLiteral("fizika"), QStringLiteral("Fizika"), QStringLiteral(u"\U0001F9F2"), 0xEF4444),
        school(QStringLiteral("geografiya"), QStringLiteral("Geografiya"), QStringLiteral(u"\U0001F30D"),
               0x0EA5E9),
        school(QStringLiteral("ingliz_tili"), QStringLiteral("Ingliz tili"),
               QStringLiteral(u"\U0001F1EC\U0001F1E7"), 0xDC2626),
        school(QStringLiteral("rus_tili"), QStringLiteral("Rus tili"),
               QStringLiteral(u"\U0001F1F7\U0001F1FA"), 0x1D4ED8),
        school(QStringLiteral("nemis_tili"), QStringLiteral("Nemis tili"),
               QStringLiteral(u"\U0001F1E9\U0001F1EA"), 0x404040),
        school(QStringLiteral("fransuz_tili"), QStringLiteral("Fransuz tili"),
               QStringLiteral(u"\U0001F1EB\U0001F1F7"), 0x2563EB),
        school(QStringLiteral("arab_tili"), QStringLiteral("Arab tili"),
               QStringLiteral(u"\U0001F1F8\U0001F1E6"), 0x059669),
        school(QStringLiteral("boshqa_chet_tillari"), QStringLiteral("Boshqa chet tillari"),
               QStringLiteral(u"\U0001F310"), 0x8B5CF6),
        school(QStringLiteral("huquq"), QStringLiteral("Huquq"), QStringLiteral(u"\u2696\uFE0F"), 0x525252),
        school(QStringLiteral("qoraqalpoq_tili"), QStringLiteral("Qoraqalpoq tili va adabiyoti"),
               QStringLiteral(u"\U0001F4D7"), 0x16A34A),
    };
    return list;
}

const QList<Specialization> &professionItSpecializations()
{
    // Keys must stay unique across this list and the school list, because specializationByKey
    // searches both and stops at the first match. Titles are for display and can be reworded
    // without affecting lookups; a changed key no longer matches values stored under the old one.
    static const QList<Specialization> list{
        profession(QStringLiteral("dasturlash"), QStringLiteral("Dasturlash (Qt, Python, Web, AI...)"),
                   QStringLiteral(u"\U0001F4BB"), 0x4F46E5),
        profession(QStringLiteral("dizayn"), QStringLiteral("Dizayn (Photoshop, Figma, Illustrator...)"),
                   QStringLiteral(u"\U0001F3A8"), 0xEC4899),
        profession(QStringLiteral("video_montaj"),
                   QStringLiteral("Video montaj (CupCut, Premiere Pro, DaVinci Resolve...)"),
                   QStringLiteral(u"\U0001F3AC"), 0x7C3AED),
        profession(QStringLiteral("marketing"), QStringLiteral("Marketing (SMM, Target, SEO...)"),
                   QStringLiteral(u"\U0001F4C8"), 0xF59E0B),
        profession(QStringLiteral("biznes"), QStringLiteral("Biznes va tadbirkorlik"),
                   QStringLiteral(u"\U0001F4BC"), 0x0EA5E9),
        profession(QStringLiteral("texnik_kasblar"),
                   QStringLiteral("Texnik kasblar (Avtoelektrik, Payvandlash, Elektrik...)"),
                   QStringLiteral(u"\U0001F527"), 0x525252),
        profession(QStringLiteral("oshpazlik"), QStringLiteral("Oshpazlik va qandolatchilik"),
                   QStringLiteral(u"\U0001F468\u200D\U0001F373"), 0xDC2626),
        profession(QStringLiteral("gozallik"), QStringLiteral("Go'zallik (Sartaroshlik, Vizaj, Manikyur...)"),
                   QStringLiteral(u"\U0001F487"), 0xEC4899),
        profession(QStringLiteral("foto_video"),
                   QStringLiteral("Foto va videografiya (fotograf, operatorlik...)"),
                   QStringLiteral(u"\U0001F4F7"), 0x06B6D4),
        profession(QStringLiteral("buxgalteriya"), QStringLiteral("Buxgalteriya va moliya"),
                   QStringLiteral(u"\U0001F4B0"), 0x16A34A),
        profession(QStringLiteral("tikuvchilik"), QStringLiteral("Tikuvchilik va moda"),
                   QStringLiteral(u"\U0001F9F5"), 0xF97316),
        profession(QStringLiteral("kompyuter_savodxonligi"),
                   QStringLiteral("Kompyuter savodxonligi (Word, Excel...)"),
                   QStringLiteral(u"\U0001F5A5\uFE0F"), 0x64748B),
        profession(QStringLiteral("suniy_intellekt"),
                   QStringLiteral("Sun'iy intellekt (ChatGPT, Claude, Gemini...)"),
                   QStringLiteral(u"\U0001F916"), 0x6366F1),
        profession(QStringLiteral("mental_arifmetika"), QStringLiteral("Mental arifmetika"),
                   QStringLiteral(u"\U0001F9EE"), 0x0891B2),
        profession(QStringLiteral("mnemonika"), QStringLiteral("Mnemonika"), QStringLiteral(u"\U0001F9E0"),
                   0xA855F7),
        profession(QStringLiteral("boshqa_kasb"), QStringLiteral("Boshqa kasb"),
                   QStringLiteral(u"\U0001F9F0"), 0x78716C),
    };
    return list;
}

// A separate, shorter list whose entries are not interchangeable with the specializations. Its
// first key is "ona_tili_adabiyot", while the school list has "ona_tili_adabiyoti", so neither
// lookup finds the other's key. Colours can differ too: "matematika" is 0x6C63FF here and 0x4F46E5
// there.
const QList<Subject> &allSubjects()
{
    static const QList<Subject> list{
        {QStringLiteral("ona_tili_adabiyot"), QStringLiteral("Ona tili va adabiyot"),
         QStringLiteral(u"\U0001F4D6"), 0x10B981},
        {QStringLiteral("kimyo"), QStringLiteral("Kimyo"), QStringLiteral(u"\u2697\uFE0F"), 0x8B5CF6},
        {QStringLiteral("biologiya"), QStringLiteral("Biologiya"), QStringLiteral(u"\U0001F9EC"), 0x06B6D4},
        {QStringLiteral("matematika"), QStringLiteral("Matematika"), QStringLiteral(u"\U0001F4D0"), 0x6C63FF},
        {QStringLiteral("tarix"), QStringLiteral("Tarix"), QStringLiteral(u"\U0001F4DC"), 0xF59E0B},
    };
    return list;
}

std::optional<Specialization> specializationByKey(const QString &key)
{
    // The loop runs over pointers, so neither list is copied. School subjects are searched first
    // and would win if a key were in both. "dizayn" passes all 15 school entries and matches the
    // second profession.
    for (const auto *list : {&subjectSpecializations(), &professionItSpecializations()})
        for (const Specialization &entry : *list)
            if (entry.key == key)
                return entry;
    // Reached for an empty or unknown key as well as for one that differs only in case, since
    // QString comparison is case-sensitive.
    return std::nullopt;
}

std::optional<Subject> subjectByKey(const QString &key)
{
    // Searches only the basic subjects, so "fizika" gives none here although specializationByKey
    // finds it.
    for (const Subject &entry : allSubjects())
        if (entry.key == key)
            return entry;
    return std::nullopt;
}
