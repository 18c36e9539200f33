/*
 * Holds each arithmetic screen's settings in a function-local static, built at the first call and
 * returned by reference, so callers share one object.
 */
#include "state/misollar_settings.h"

VazifaSettings &vazifaSettings()
{
    static VazifaSettings settings;
    return settings;
}

MisollarGeneratsiyaSettings &generatsiyaSettings()
{
    static MisollarGeneratsiyaSettings settings;
    return settings;
}

MisollarIshlashSettings &ishlashSettings()
{
    static MisollarIshlashSettings settings;
    return settings;
}

OlimpiadaSettings &olimpiadaSettings()
{
    static OlimpiadaSettings settings;
    return settings;
}
