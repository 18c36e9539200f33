#pragma once

#include <QString>

// Sounds through the "tovrel/audio_player" plug-in. Every call starts the sound and returns at
// once; a machine without sound, a build without playback or a channel error stays silent, since
// no screen waits for a sound or reports one.
namespace sounds {
inline const QString kChannel = QStringLiteral("tovrel/audio_player");
inline const QString kBarakalla = QStringLiteral("sounds/barakalla.mp3");
inline const QString kMingAfsus = QStringLiteral("sounds/ming_afsus.mp3");

// An asset of the application's sounds, by its bundle path.
void play(const QString &asset, double rate = 1.0);
// The platform's key click.
void click();
// Ends what plays.
void stop();
} // namespace sounds
