#pragma once

#include "widgets/page.h"

// The teacher's promo codes.
class PromoScreen : public Page {
    Q_OBJECT
public:
    explicit PromoScreen(QWidget *parent = nullptr);
};
