#pragma once

#include <QString>
#include <QTextEdit>

namespace leitkern {

// The help tab: the built-in manual in the UI language, read-only.
class HelpView : public QTextEdit {
    Q_OBJECT

public:
    explicit HelpView(const QString& lang, QWidget* parent = nullptr);

    // Renders the manual again in `lang` ("de" or any other value for English).
    void set_language(const QString& lang);
    void render_help();
    QString lang() const { return lang_; }

    // Ten lines of the widget's font high.
    QSize sizeHint() const override;

private:
    QString lang_;
};

}  // namespace leitkern
