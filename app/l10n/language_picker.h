#pragma once

#include <QCoroTask>

class QWidget;

// The language sheet over the screen of `context`; completes when it closes.
QCoro::Task<> showLanguagePicker(QWidget *context);
