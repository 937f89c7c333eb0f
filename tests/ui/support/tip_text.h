#pragma once

#include "ui/tooltip.h"

#include <QLabel>
#include <QString>
#include <QWidget>

// The hover help the widget would show now, empty when it has none.
inline QString tip_text(QWidget* widget)
{
    auto* tip = widget->findChild<leitkern::Tooltip*>(QString(), Qt::FindDirectChildrenOnly);
    if (!tip)
        return {};
    tip->show();
    const QString text = tip->popup() ? tip->popup()->text() : QString();
    tip->hide();
    return text;
}
