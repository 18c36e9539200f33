#pragma once

#include "async/task.h"
#include "widgets/page.h"

// Where a new live test's questions come from: composed from scratch or imported from existing
// contents. Either way the composer opens in live mode under a new draft id.
class JonliTestQoshishScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 640;
    static constexpr int kImportSnackMs = 2000;

    explicit JonliTestQoshishScreen(QWidget *parent = nullptr);

    void goTestTuzish();
    Task<> goTestImport();

protected:
    void retranslate() override;
};
