// A test-only driver: when TOVREL_UI_STEPS is set, it works the visible controls by object name
// as a user would (type into a field, click a button) and notes every step in TOVREL_UI_LOG.
// It is how the Windows build is tested under wine, where no test framework reaches the window.
//
// Steps, separated by ';':  wait NAME | type NAME TEXT | click NAME | done
//   press NAME [ACCESSIBLE NAME]  a screen reader's press (cards, tiles), on the named one of many
//   hold NAME [ACCESSIBLE NAME]   a long press
//   settled NAME                  waits until the page NAME says it is not settling
//   pause MS                      lets the window run on that long
//   memory                        notes the resident memory in kB
// With TOVREL_UI_TIMES set, each note starts with the monotonic clock in milliseconds.
#pragma once

class QWidget;

namespace ui_driver {

// Starts the steps of the environment, if any, once the event loop runs.
void startFromEnvironment(QWidget *view);

} // namespace ui_driver
