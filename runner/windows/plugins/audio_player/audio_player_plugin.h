// Native plug-in that plays sound files for the module.
#pragma once

#include "tovrel_engine.h"

#if defined(AUDIO_PLAYER_PLUGIN_STATIC)
#define AUDIO_PLAYER_PLUGIN_EXPORT
#elif defined(AUDIO_PLAYER_PLUGIN_BUILD)
#define AUDIO_PLAYER_PLUGIN_EXPORT __declspec(dllexport)
#else
#define AUDIO_PLAYER_PLUGIN_EXPORT __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The channel the module calls this plug-in on.
#define AUDIO_PLAYER_PLUGIN_CHANNEL "tovrel/audio_player"

AUDIO_PLAYER_PLUGIN_EXPORT void AudioPlayerPluginRegisterWithRegistrar(TovrelPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
