/*
 * Builds the home tab's list of quick actions for a specialisation and turns an action's key into
 * a newly made screen. Two fixed tables, built on first use and then shared, hold the default
 * actions and the page makers. An action's key is the link between them, so a key spelled
 * differently in the two opens nothing. One function picks or assembles the list, another turns an
 * action's label into display text, and a third looks up the page; they can be called in any
 * order.
 */
#include "screens/home/quick_actions.h"

#include "l10n/app_localizations.h"
#include "screens/books/kitob_tayyorlash_screen.h"
#include "screens/books/pdf_import_screen.h"
#include "screens/collections/masalalar_screen.h"
#include "screens/contents/maqola_qoshish_screen.h"
#include "screens/courses/create_course_screen.h"
#include "screens/courses/jonli_test_screen.h"
#include "screens/courses/misollar_generatsiya_qilish_screen.h"
#include "screens/courses/misollar_ishlash_screen.h"
#include "screens/courses/onlayn_olimpiada_otkazish_screen.h"
#include "screens/courses/paper/test_toplam_yozish_screen.h"
#include "screens/courses/test_tekshirish_screen.h"
#include "screens/courses/uyga_vazifa_berish_screen.h"
#include "screens/games/games_list_screen.h"
#include "screens/lessons/alohida_dars_screen.h"
#include "screens/reklama/reklama_joylash_screen.h"
#include "screens/tests/test_boshlash_screen.h"

#include <functional>

namespace quick_actions {

namespace {

// fromRgb() ignores the alpha byte and gives an opaque colour, so the six-digit values below need
// no 0xFF in front: 0x7C3AED becomes red 124, green 58, blue 237.
QColor rgb(QRgb value)
{
    return QColor::fromRgb(value);
}

// Holds a function rather than a widget, so a screen is built only when its key is asked for.
struct Target {
    const char *key;
    std::function<QWidget *()> make;
};

// Each call of the returned function makes a fresh Screen with no parent, so whoever receives it
// must give it a parent or delete it. Screen has to be constructible without arguments.
template <typename Screen> std::function<QWidget *()> page()
{
    return [] { return new Screen; };
}

// The keys "JonliEfir" and "FaolOlimpiadalar" occur in the action lists but not here, so
// makeTarget() answers null for them and its caller has to deal with them.
const QList<Target> &targets()
{
    static const QList<Target> list{
        {"Maqola", page<MaqolaQoshishScreen>()},
        {"Kurs", page<CreateCourseScreen>()},
        {"Dars", page<AlohidaDarsScreen>()},
        {"Masalalar", page<MasalalarScreen>()},
        {"Test", page<TestBoshlashScreen>()},
        {"TestToplamYozish", page<TestToplamYozishScreen>()},
        {"TestTekshirish", page<TestTekshirishScreen>()},
        {"Jonli", page<JonliTestScreen>()},
        {"Reklama", page<ReklamaJoylashScreen>()},
        {"PdfQoshish", page<PdfImportScreen>()},
        {"MisollarIshlash", page<MisollarIshlashScreen>()},
        {"MisollarGeneratsiyaQilish", page<MisollarGeneratsiyaQilishScreen>()},
        {"KitobTayyorlash", page<KitobTayyorlashScreen>()},
        {"OnlaynOlimpiadaOtkazish", page<OnlaynOlimpiadaOtkazishScreen>()},
        {"UygaVazifaBerish", page<UygaVazifaBerishScreen>()},
        {"Oyinlar", page<GamesListScreen>()},
    };
    return list;
}

// The order here is the order of the returned list. A label is either a key of kLabels, such as
// "addArticle", or finished text, such as "PDF qo'shish".
const QList<QuickAction> &defaults()
{
    static const QList<QuickAction> list{
        {AppIcon::Article, QStringLiteral("addArticle"), rgb(0x7C3AED), QStringLiteral("Maqola")},
        {AppIcon::Book, QStringLiteral("addCourse"), rgb(0x6C63FF), QStringLiteral("Kurs")},
        {AppIcon::PlayCircle, QStringLiteral("addLesson"), rgb(0x10B981), QStringLiteral("Dars")},
        {AppIcon::Calculate, QStringLiteral("testSolutions"), rgb(0x8B5CF6), QStringLiteral("Masalalar")},
        {AppIcon::Checklist, QStringLiteral("addTest"), rgb(0xF59E0B), QStringLiteral("Test")},
        {AppIcon::LibraryBooks, QStringLiteral("Test to'plam yozish"), rgb(0xEC4899),
         QStringLiteral("TestToplamYozish")},
        {AppIcon::QrScanner, QStringLiteral("Test tekshirish"), rgb(0x14B8A6),
         QStringLiteral("TestTekshirish")},
        {AppIcon::TrophyOutline, QStringLiteral("liveTest"), rgb(0xEF4444), QStringLiteral("Jonli")},
        {AppIcon::Campaign, QStringLiteral("placeAd"), rgb(0x06B6D4), QStringLiteral("Reklama")},
        {AppIcon::PdfDocument, QStringLiteral("PDF qo'shish"), rgb(0x2563EB), QStringLiteral("PdfQoshish")},
        {AppIcon::VideoCamera, QStringLiteral("Jonli efir o'tkazish"), rgb(0xE11D48),
         QStringLiteral("JonliEfir")},
    };
    return list;
}

struct LabelText {
    const char *key;
    const char *uz;
    const char *en;
};

// A label key that is missing from this table reaches the user as it stands, because label()
// returns whatever it does not find.
const LabelText kLabels[] = {
    {"addArticle", "Maqola yoki post qo'shish", "Add an article or post"},
    {"addCourse", "Kurs qo'shish", "Add a course"},
    {"addLesson", "Alohida dars qo'shish", "Add a separate lesson"},
    {"testSolutions", "Testlar ishlanishi", "Test solutions"},
    {"addTest", "Test qo'shish", "Add a test"},
    {"liveTest", "Jonli test o'tkazish", "Hold a live test"},
    {"placeAd", "Reklama joylash", "Place an ad"},
};

} // namespace

// No value counts as not arithmetic, and the match is exact, including case.
bool isArithmetic(const std::optional<QString> &specialisation)
{
    return specialisation && (*specialisation == QLatin1String("mental_arifmetika") ||
                              *specialisation == QLatin1String("mnemonika"));
}

QList<QuickAction> forSpecialisation(const std::optional<QString> &specialisation)
{
    // Past this check the specialisation is known to hold a value, which the dereference further
    // down relies on.
    if (!isArithmetic(specialisation))
        return defaults();
    // Matched by key, not by label. Six of the eleven defaults go, which leaves Kurs, Dars,
    // Reklama, PdfQoshish and JonliEfir in that order; the rows appended below bring the list to
    // 11 for "mnemonika" and 12 for "mental_arifmetika".
    static const QStringList dropped{QStringLiteral("Maqola"), QStringLiteral("Masalalar"),
                                     QStringLiteral("Test"),   QStringLiteral("TestToplamYozish"),
                                     QStringLiteral("Jonli"),  QStringLiteral("TestTekshirish")};
    QList<QuickAction> list;
    for (const QuickAction &action : defaults()) {
        if (!dropped.contains(action.key))
            list << action;
    }
    list << QuickAction{AppIcon::School, QStringLiteral("Misollar ishlash"), rgb(0x0891B2),
                        QStringLiteral("MisollarIshlash")};
    list << QuickAction{AppIcon::PdfDocument, QStringLiteral("Misollar generatsiya qilish"), rgb(0x7C3AED),
                        QStringLiteral("MisollarGeneratsiyaQilish")};
    // This row is the only difference between the two arithmetic lists.
    if (*specialisation == QLatin1String("mental_arifmetika"))
        list << QuickAction{AppIcon::Book, QStringLiteral("Kitob tayyorlash"), rgb(0x9333EA),
                            QStringLiteral("KitobTayyorlash")};
    list << QuickAction{AppIcon::Trophy, QStringLiteral("Onlayn olimpiada o'tkazish"), rgb(0x14B8A6),
                        QStringLiteral("OnlaynOlimpiadaOtkazish")};
    list << QuickAction{AppIcon::Send, QStringLiteral("Uyga vazifa berish"), rgb(0xDB2777),
                        QStringLiteral("UygaVazifaBerish")};
    list << QuickAction{AppIcon::Trophy, QStringLiteral("Faol olimpiadalar"), rgb(0x0EA5E9),
                        QStringLiteral("FaolOlimpiadalar")};
    list << QuickAction{AppIcon::Gamepad, QStringLiteral("O'yinlar"), rgb(0xF97316),
                        QStringLiteral("Oyinlar")};
    return list;
}

QString label(const QWidget *context, const QString &label)
{
    for (const LabelText &text : kLabels) {
        if (label == QLatin1String(text.key))
            return tr2(context, QString::fromUtf8(text.uz), QString::fromUtf8(text.en));
    }
    return label;
}

// Every call builds a new page, so asking twice for "Kurs" gives two separate screens.
QWidget *makeTarget(const QString &key)
{
    for (const Target &target : targets()) {
        if (key == QLatin1String(target.key))
            return target.make();
    }
    return nullptr;
}

} // namespace quick_actions
