/*
 * Sends method calls to the audio plug-in over its platform channel and checks the answers. Each
 * test creates an AudioEngine, which becomes the current engine and registers the plug-in, and
 * then reads either the reply map or the error text. What is expected depends on the build and the
 * machine: without TOVREL_HAVE_MULTIMEDIA the tests end in a skip, and without an audio output the
 * sound is found but not played.
 */
#include "support/test_main.h"

#include "tovrel_engine.h"
#include "tovrel_plugins.h"
#include "utils/platform_channel.h"

#include "support/await.h"
#include <QFile>

#ifdef TOVREL_HAVE_MULTIMEDIA
#include <QAudioDevice>
#include <QMediaDevices>
#endif

namespace {

// A real engine with the real audio plug-in on its channel.
struct AudioEngine {
    // platform::invoke takes no engine argument, so the engine is made the current one here. The
    // library path names no real module; the channels work without one.
    AudioEngine()
    {
        TovrelEngineProperties properties{};
        properties.aot_library_path = "data/no_such_module.so";
        ref = TovrelEngineCreate(&properties);
        platform::setEngine(ref);
        AudioPlayerPluginRegisterWithRegistrar(TovrelEngineGetPluginRegistrar(ref, "AudioPlayerPlugin"));
    }
    ~AudioEngine()
    {
        // The current engine is cleared before it is destroyed, so that platform is not left with
        // a dangling pointer.
        platform::setEngine(nullptr);
        TovrelEngineDestroy(ref);
    }
    TovrelEngineRef ref;
};

// Waits for the reply; an error reply leaves this function as a PlatformChannelError.
QVariant call(const QString &method, const QVariantMap &arguments = {})
{
    return await(platform::invoke(QStringLiteral("tovrel/audio_player"), method, arguments));
}

// Gives an empty string when the call succeeds, so an unexpected success fails the comparison with
// an expected message.
QString errorOf(const QString &method, const QVariantMap &arguments = {})
{
    try {
        call(method, arguments);
    } catch (const PlatformChannelError &error) {
        return error.message();
    }
    return QString();
}

bool hasOutput()
{
#ifdef TOVREL_HAVE_MULTIMEDIA
    return !QMediaDevices::audioOutputs().isEmpty();
#else
    return false;
#endif
}

} // namespace

class AudioPlayerPluginTest : public QObject {
    Q_OBJECT
private slots:
    // Callers name an mp3, but the answer names the wav of the same stem. The click needs no asset
    // and ignores the empty one.
    void assetsPlayTheirWav_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("asset");
        QTest::addColumn<QString>("wav");
        QTest::newRow("right answer") << "play"
                                      << "sounds/barakalla.mp3"
                                      << "sounds/barakalla.wav";
        QTest::newRow("wrong answer") << "play"
                                      << "sounds/ming_afsus.mp3"
                                      << "sounds/ming_afsus.wav";
        QTest::newRow("the click") << "click"
                                   << ""
                                   << "sounds/click.wav";
    }
    // Each name plays the bundled WAV of its stem; with no audio output it answers that nothing
    // plays, and the call still succeeds.
    void assetsPlayTheirWav()
    {
        QFETCH(QString, method);
        QFETCH(QString, asset);
        QFETCH(QString, wav);
        AudioEngine engine;
#ifndef TOVREL_HAVE_MULTIMEDIA
        // Checked before the skip: in a build without sound even these known methods must answer
        // with an error and not stay silent.
        QCOMPARE(errorOf(method, {{ "asset", asset }}), QStringLiteral("unsupported method: ") + method);
        QSKIP("built without sound playback");
#endif
        const QVariantMap answer = call(method, {{"asset", asset}, {"rate", 1.0}}).toMap();
        QCOMPARE(answer.value("source").toString(), wav);
        QCOMPARE(answer.value("playing").toBool(), hasOutput());
        // Stopping answers with no value, and this holds too when nothing was playing.
        QVERIFY(call(QStringLiteral("stop")).isNull());

        // The WAV itself, read back from the bundle: a small RIFF wave.
        QFile file(QStringLiteral(":/tovrel/audio_player/") + wav);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // A plain WAV header takes 44 bytes, so a larger file has samples after it.
        QVERIFY(bytes.size() > 44 && bytes.size() < 100 * 1024);
        QCOMPARE(bytes.left(4), QByteArray("RIFF"));
        // The file starts with RIFF in bytes 0 to 3 and a four-byte size in 4 to 7, so the word
        // WAVE stands at offset 8.
        QCOMPARE(bytes.mid(8, 4), QByteArray("WAVE"));
    }

    // A name that is no sound of the bundle answers an error; a form that would reach outside
    // the folder is no name at all.
    void unknownNamesAnswerErrors_data()
    {
        QTest::addColumn<QString>("asset");
        QTest::newRow("unknown stem") << "sounds/olqishlar.mp3";
        QTest::newRow("no folder") << "barakalla.mp3";
        QTest::newRow("other folder") << "music/barakalla.mp3";
        QTest::newRow("climbing out") << "sounds/../barakalla.mp3";
        QTest::newRow("absolute") << "/sounds/barakalla.mp3";
        // The stem is a real sound, so only the missing suffix makes this name unknown.
        QTest::newRow("no suffix") << "sounds/barakalla";
        QTest::newRow("empty") << "";
    }
    void unknownNamesAnswerErrors()
    {
        QFETCH(QString, asset);
        AudioEngine engine;
#ifndef TOVREL_HAVE_MULTIMEDIA
        QSKIP("built without sound playback");
#endif
        // The error repeats the asset exactly as it was given; for the empty name it ends right
        // after the colon and space.
        QCOMPARE(errorOf(QStringLiteral("play"), {{"asset", asset}}),
                 QStringLiteral("unknown sound: ") + asset);
        // The channel carries on.
        QCOMPARE(call(QStringLiteral("click")).toMap().value("source").toString(),
                 QStringLiteral("sounds/click.wav"));
        QCOMPARE(errorOf(QStringLiteral("seek")), QStringLiteral("unsupported method: seek"));
    }
};

TOVREL_REGISTER_TEST(AudioPlayerPluginTest);

#include "audio_player_test.moc"
