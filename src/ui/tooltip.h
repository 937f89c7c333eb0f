#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QLabel;
class QWidget;

namespace leitkern {

// Hover help of one widget: a small yellow popup below the widget while the pointer is over
// it. The text is asked for each time, so it follows the current language. The object lives
// as a child of its widget and goes with it.
class Tooltip : public QObject {
    Q_OBJECT

public:
    Tooltip(QWidget* widget, std::function<QString()> text_getter);
    ~Tooltip() override;

    void show();
    void hide();
    bool is_shown() const;
    QLabel* popup() const;  // for tests; null while hidden

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* widget_;
    std::function<QString()> text_getter_;
    QPointer<QLabel> tip_window_;
};

}  // namespace leitkern
