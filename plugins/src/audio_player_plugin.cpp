#include "plugin_support.h"
#include "tovrel_plugins.h"

#include <QFile>
#include <QRegularExpression>

#ifdef TOVREL_HAVE_MULTIMEDIA
#include <QAudioDevice>
#include <QCoreApplication>
#include <QHash>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>
#endif

namespace {

// The sounds travel inside this library, so the program needs no asset folder and no decoder: an
// asset the module names by its bundle path plays the WAV of the same stem.
const QString kResourceFolder = QStringLiteral(":/tovrel/audio_player/sounds/");

// "sounds/<stem>.<any suffix>" whose WAV is bundled; anything else is no sound of ours. The stem
// is letters, digits and underscores, so a name cannot reach outside the folder.
QString resourceOf(const QString &asset)
{
    static const QRegularExpression form(QStringLiteral("^sounds/([a-z0-9_]+)\\.[a-z0-9]+$"));
    const QRegularExpressionMatch match = form.match(asset);
    if (!match.hasMatch())
        return {};
    const QString resource = kResourceFolder + match.captured(1) + QStringLiteral(".wav");
    return QFile::exists(resource) ? resource : QString();
}

#ifdef TOVREL_HAVE_MULTIMEDIA

// One effect per sound, kept for the life of the application, so a second play of the same
// sound does not load it again.
class Effects : public QObject {
public:
    static Effects &instance()
    {
        static QPointer<Effects> effects;
        if (!effects)
            effects = new Effects(QCoreApplication::instance());
        return *effects;
    }

    // Starts the sound; false where there is no audio output to play it on.
    bool play(const QString &resource)
    {
        if (QMediaDevices::audioOutputs().isEmpty())
            return false;
        QSoundEffect *&effect = m_effects[resource];
        if (!effect) {
            effect = new QSoundEffect(this);
            effect->setSource(QUrl(QStringLiteral("qrc") + resource));
        }
        effect->stop();
        effect->play();
        return true;
    }

    void stopAll()
    {
        for (QSoundEffect *effect : std::as_const(m_effects))
            effect->stop();
    }

private:
    using QObject::QObject;
    QHash<QString, QSoundEffect *> m_effects;
};

void replyPlayed(TovrelMethodReplyRef reply, const QString &resource)
{
    QJsonObject answer;
    answer.insert(QStringLiteral("source"), QStringLiteral("sounds/") + resource.mid(kResourceFolder.size()));
    answer.insert(QStringLiteral("playing"), Effects::instance().play(resource));
    tovrel::plugin::replyJson(reply, answer);
}

// "play" {asset, rate}: the bundled sound of the asset; "click": the short key click; "stop":
// ends every sound. A play answers {source, playing}: the bundled WAV, and playing is false on a machine
// without sound, which the caller treats as silence. The rate is that of the recording: every caller asks
// for 1.0, and a sound effect has no other.
void handle(const char *method, const char *argumentsJson, TovrelMethodReplyRef reply, void *)
{
    if (qstrcmp(method, "play") == 0) {
        const QString asset =
            tovrel::plugin::arguments(argumentsJson).value(QStringLiteral("asset")).toString();
        const QString resource = resourceOf(asset);
        if (resource.isEmpty()) {
            const QByteArray message = "unknown sound: " + asset.toUtf8();
            return TovrelMethodReplyError(reply, message.constData());
        }
        return replyPlayed(reply, resource);
    }
    if (qstrcmp(method, "click") == 0)
        return replyPlayed(reply, kResourceFolder + QStringLiteral("click.wav"));
    if (qstrcmp(method, "stop") == 0) {
        Effects::instance().stopAll();
        return TovrelMethodReplySuccess(reply, "null");
    }
    tovrel::plugin::replyUnsupported(reply, method);
}

#else

// Built without Qt's multimedia module: the game asks and stays silent.
void handle(const char *method, const char *, TovrelMethodReplyRef reply, void *)
{
    tovrel::plugin::replyUnsupported(reply, method);
}

#endif

} // namespace

void AudioPlayerPluginRegisterWithRegistrar(TovrelPluginRegistrarRef registrar)
{
    TovrelPluginRegistrarSetMethodHandler(registrar, "tovrel/audio_player", handle, nullptr);
}
