#include "support/test_main.h"

#include "shell_support.h"

#include "screens/profil/profil_screen.h"
#include "state/article_state.h"
#include "state/course_state.h"
#include "state/lesson_state.h"
#include "state/test_state.h"
#include "widgets/app_bar.h"
#include "widgets/app_icons.h"
#include "widgets/form_controls.h"
#include "widgets/nav_bar.h"
#include "widgets/navigator.h"
#include "widgets/page.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

using Json = nlohmann::ordered_json;

// A page bound to a per-subject store: it shows the subject key of the store it is bound to and
// remembers every store its refresh saw.
class BoundPage : public Page {
public:
    BoundPage() : Page({})
    {
        label = new QLabel(this);
        column()->addWidget(label);
        bindStore<CourseState>(&BoundPage::refresh);
    }

    QLabel *label = nullptr;
    int refreshes = 0;
    QList<const void *> seen;

private:
    void refresh()
    {
        ++refreshes;
        CourseState *courses = bound<CourseState>();
        seen << courses;
        label->setText(courses ? courses->subjectKey() : QStringLiteral("none"));
    }
};

// A page whose one refresh watches three stores, and a second refresh a fourth.
class SharedRefreshPage : public Page {
public:
    SharedRefreshPage() : Page({})
    {
        bindStore<CourseState>(&SharedRefreshPage::refreshLists);
        bindStore<LessonState>(&SharedRefreshPage::refreshLists);
        bindStore<TestState>(&SharedRefreshPage::refreshLists);
        bindStore<ArticleState>(&SharedRefreshPage::refreshArticles);
    }

    int lists = 0;
    int articles = 0;

private:
    void refreshLists() { ++lists; }
    void refreshArticles() { ++articles; }
};

// A pushed page with a back arrow that may refuse to be left.
class BackPage : public Page {
public:
    BackPage() : Page({.appBar = true, .backArrow = true}) { appBar()->setTitle(QStringLiteral("Orqa")); }
    bool allow = false;
    int asked = 0;

protected:
    bool mayLeave() override
    {
        ++asked;
        return allow;
    }
};

void serveSignedIn(FakeBackend &backend)
{
    backend.onPrefix("GET", "/", [](const FakeBackend::Request &request) {
        if (request.route.startsWith("/finance") ||
            request.route == QLatin1String("/contents/my/views-total"))
            return FakeBackend::json(200, Json::object());
        return FakeBackend::json(200, Json::array());
    });
    backend.onJson("GET", "/auth/me", 200, shell::sampleTeacher());
    backend.onJson("PATCH", "/auth/subject", 200, Json::object());
    backend.onJson("POST", "/auth/logout", 200, Json::object());
    backend.onJson("POST", "/push/teacher/unregister-token", 200, Json::object());
}

bool hasColour(const QImage &image, const QColor &colour, int tolerance)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > 200 && std::abs(pixel.red() - colour.red()) <= tolerance &&
                std::abs(pixel.green() - colour.green()) <= tolerance &&
                std::abs(pixel.blue() - colour.blue()) <= tolerance)
                return true;
        }
    }
    return false;
}

} // namespace

class KitTest : public QObject {
    Q_OBJECT
private slots:
    // A page made away from the tree binds once it comes to sit under the nest, follows the set
    // that replaces the one it was bound to, and never hears from the dropped store again.
    void bindingFollowsAReplacedSet()
    {
        ApiFixture f(QStringLiteral("tok"));
        f.preferences.setString("selected_subject", "fizika");
        serveSignedIn(f.backend);
        TovrelTeacherApp app(f.preferences, *f.api);
        app.resize(900, 700);
        app.show();
        QTRY_VERIFY(app.findChild<MainScreen *>());

        auto *holder = new QWidget;
        auto *page = new BoundPage;
        page->setParent(holder);
        QCOMPARE(page->label->text(), QString());
        QCOMPARE(page->refreshes, 0);
        holder->setParent(&app); // an ancestor, not the page, joins the tree
        QCOMPARE(page->label->text(), QStringLiteral("fizika"));
        QCOMPARE(page->seen.last(), findProvided<CourseState>(&app));

        QPointer<CourseState> dropped = findProvided<CourseState>(&app);
        const int refreshesBefore = page->refreshes;
        await(app.authState().logout());
        QCOMPARE(page->label->text(), QStringLiteral("default"));
        QCOMPARE(page->seen.last(), findProvided<CourseState>(&app));
        QVERIFY(page->seen.last() != static_cast<const void *>(dropped.data()));
        const int afterReplace = page->refreshes;
        QVERIFY(afterReplace > refreshesBefore);
        // The dropped store may still run a late slot before it goes; the page no longer listens.
        if (dropped)
            emit dropped->changed();
        QCOMPARE(page->refreshes, afterReplace);
        QTRY_VERIFY(!dropped);
        emit findProvided<CourseState>(&app)->changed();
        QTRY_COMPARE(page->refreshes, afterReplace + 1);
        QCOMPARE(page->label->text(), QStringLiteral("default"));
        delete holder;
    }

    // Binding to a set runs each distinct refresh once, and several stores notifying in one turn
    // run it twice at most: a page watching eight stores rebuilt itself eight times over.
    void storesNotifyingTogetherRefreshOnce()
    {
        ApiFixture f(QStringLiteral("tok"));
        serveSignedIn(f.backend);
        TovrelTeacherApp app(f.preferences, *f.api);
        app.resize(900, 700);
        app.show();
        QTRY_VERIFY(app.findChild<MainScreen *>());
        QVERIFY(networkIdle(*f.api));

        auto *page = new SharedRefreshPage;
        page->setParent(&app);
        QCOMPARE(page->lists, 1);
        QCOMPARE(page->articles, 1);

        // Within a turn: the first store's notifications show at once, the other stores' are one
        // refresh after.
        int lists = page->lists;
        for (int round = 1; round <= 2; ++round) {
            QTimer::singleShot(0, page, [&app, page, &lists] {
                emit findProvided<CourseState>(&app)->changed();
                QCOMPARE(page->lists, lists + 1);
                // The same store again shows at once too; the other stores wait.
                emit findProvided<CourseState>(&app)->changed();
                QCOMPARE(page->lists, lists + 2);
                emit findProvided<LessonState>(&app)->changed();
                emit findProvided<TestState>(&app)->changed();
                emit findProvided<ArticleState>(&app)->changed();
                emit findProvided<CourseState>(&app)->changed();
                QCOMPARE(page->lists, lists + 2);
            });
            QTRY_COMPARE(page->lists, lists + 3);
            drainEvents();
            lists += 3;
            QCOMPARE(page->lists, lists);
            QCOMPARE(page->articles, 1 + round);
        }

        // A page gone before its queued refresh ran is never called.
        emit findProvided<CourseState>(&app)->changed();
        emit findProvided<LessonState>(&app)->changed();
        QVERIFY(page->property("settling").toBool());
        delete page;
        drainEvents();
    }

    // The language chevron of the profile is painted in the hint colour of the theme in force.
    void profileChevronFollowsTheTheme()
    {
        shell::ShellApp app(QStringLiteral("token-1"));
        MainScreen *main = app.waitForMain();
        QVERIFY(main);
        main->selectTab(MainScreen::Profile);
        IconView *chevron = app.find<ProfilScreen>()->languageChevron();
        QCOMPARE(chevron->color(), AppColorScheme::light().textHint);
        QVERIFY(hasColour(chevron->grab().toImage(), AppColorScheme::light().textHint, 6));

        isDarkMode().setValue(true);
        ThemeScope *scope = app.root->themeScope();
        QTRY_VERIFY(!scope->isAnimating());
        QCOMPARE(chevron->color(), AppColorScheme::dark().textHint);
        const QImage dark = chevron->grab().toImage();
        QVERIFY(hasColour(dark, AppColorScheme::dark().textHint, 6));
        QVERIFY(!hasColour(dark, AppColorScheme::light().textHint, 6));
    }

    // The back arrow, Esc and Alt+Left ask the page first and pop it only when it agrees.
    void backAsksThePage()
    {
        Navigator navigator;
        navigator.push(new QWidget);
        auto *page = new BackPage;
        navigator.push(page);
        QPointer<BackPage> guard(page);
        QTest::mouseClick(page->appBar()->backButton(), Qt::LeftButton);
        QTest::keyClick(page, Qt::Key_Escape);
        QTest::keyClick(page, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(page->asked, 3);
        QCOMPARE(navigator.depth(), 2);
        page->allow = true;
        QTest::keyClick(page, Qt::Key_Escape);
        QCOMPARE(navigator.depth(), 1);
        QTRY_VERIFY(!guard);
    }

    void sidebarLabelsBreakBetweenWords_data()
    {
        QTest::addColumn<QString>("label");
        QTest::newRow("one long word") << "Bildirishnomalar";
        QTest::newRow("two words") << "Bosh sahifa";
        QTest::newRow("English") << "Notifications";
        QTest::newRow("short") << "Profil";
    }
    void sidebarLabelsBreakBetweenWords()
    {
        QFETCH(QString, label);
        const double width = Sidebar::kWidth - 2 * SidebarItem::kInsetX;
        SidebarItem item(AppIcon::Bell, nullptr);
        item.setLabel(label);
        for (const bool highlighted : {false, true}) {
            const SidebarItem::LabelLayout layout = item.labelLayout(highlighted);
            QVERIFY(!layout.lines.isEmpty());
            QVERIFY(layout.lines.size() <= SidebarItem::kMaxLines);
            // Nothing cut and nothing broken inside a word: the lines are the label's words.
            QCOMPARE(layout.lines.join(QLatin1Char(' ')), label);
            const QFontMetricsF metrics(layout.font);
            for (const QString &line : layout.lines)
                QVERIFY2(metrics.horizontalAdvance(line) <= width, qPrintable(line));
            QVERIFY(layout.font.pointSizeF() / 0.75 >= SidebarItem::kMinLabelSize - 1e-6);
        }
    }
};

TOVREL_REGISTER_TEST(KitTest);
#include "kit_test.moc"
