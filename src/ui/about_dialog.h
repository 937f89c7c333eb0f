#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>

#include <functional>

class QLabel;
class QPushButton;

namespace leitkern {

// The About window: product name, version, contact, a link to the web page and a pointer
// to the help tab. Modal for the whole application, fixed at the size of its content, and
// deleted when closed.
class AboutDialog : public QDialog {
    Q_OBJECT

public:
    // Opens an address in the default browser; its result is ignored.
    using UrlOpener = std::function<void(const QUrl&)>;

    // `open_url` empty: QDesktopServices::openUrl.
    AboutDialog(const QString& lang, QWidget* parent, UrlOpener open_url = {});

    QLabel* link_label() const { return link_; }
    QPushButton* ok_button() const { return ok_; }

private:
    QLabel* link_ = nullptr;
    QPushButton* ok_ = nullptr;
};

}  // namespace leitkern
