#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class ApiService;
class DaromadState;
class NotificationState;
class PromoState;
class StoreSet;
class TeacherState;
class VazifaNatijaState;
class Navigator;
class Preferences;
class ProviderNest;
class SubjectState;
class TeacherAuthState;
class ThemeScope;

// The root of the screen tree: owns every store for the life of the process, chooses the first
// screen and follows the session.
class TovrelTeacherApp : public QWidget {
    Q_OBJECT
public:
    TovrelTeacherApp(Preferences &preferences, ApiService &api, QWidget *parent = nullptr);
    ~TovrelTeacherApp() override;

    static const QString kTitle;

    TeacherAuthState &authState() const { return *m_authState; }
    SubjectState &subjectState() const { return *m_subjectState; }
    TeacherState &teacherState() const { return *m_teacherState; }
    VazifaNatijaState &vazifaNatijaState() const { return *m_vazifaNatijaState; }
    DaromadState &daromadState() const { return *m_daromadState; }
    PromoState &promoState() const { return *m_promoState; }
    NotificationState &notificationState() const { return *m_notificationState; }
    // The current per-subject set; replaced whole, never changed in place.
    const StoreSet &storeSet() const { return *m_storeSet; }
    Navigator *navigator() const { return m_navigator; }
    ThemeScope *themeScope() const { return m_theme; }
    // The subject key of the current per-subject set; "default" when made for no subject.
    const QString &setKey() const { return m_setKey; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Home { Progress, Login, Pin, Main };
    class HomePage;

    void initStatesForSubject(const QString &subject);
    void provideStores();
    void onAuthChanged();
    void onSignedOut(bool forced);
    // Puts the first-screen page alone on the stack, unless it already is.
    void showHomeAlone();
    // Closes sheets, dialogs and pickers above the screens.
    void closeOverlays();
    Home homeRule() const;
    void rebuild();
    void startPush();

    Preferences &m_preferences;
    ApiService &m_api;
    TeacherAuthState *m_authState = nullptr;
    SubjectState *m_subjectState = nullptr;
    TeacherState *m_teacherState = nullptr;
    VazifaNatijaState *m_vazifaNatijaState = nullptr;
    DaromadState *m_daromadState = nullptr;
    PromoState *m_promoState = nullptr;
    NotificationState *m_notificationState = nullptr;
    std::unique_ptr<StoreSet> m_storeSet;
    ThemeScope *m_theme = nullptr;
    ProviderNest *m_nest = nullptr;
    Navigator *m_navigator = nullptr;
    QPointer<HomePage> m_homePage;
    QString m_setKey;
    bool m_setForTeacher = false;
    bool m_appLockPassed = false;
    // The last notification of the session store showed no teacher (after the restore).
    bool m_signedOutShown = false;
    bool m_firstFrameSeen = false;
};
