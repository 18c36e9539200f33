#pragma once

#include <QString>

// The name of a difficulty level 1 to 5; the empty text for any other level.
QString difficultyLabel(int level);
