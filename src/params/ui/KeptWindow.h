#pragma once

#include <QWidget>
#include <functional>

namespace vq {

// A child window of the main window that lives for the whole run: hidden and shown again, never
// closed by the user. Its close box hands the decision to the main window instead; a close of the
// program's own (the program ends) goes ahead once allowed.
class KeptWindow : public QWidget {
    Q_OBJECT

public:
    explicit KeptWindow(QWidget* parent = nullptr);

    // What the close box does in place of closing.
    void SetCloseRequestHandler(std::function<void()> handler) { closeRequest_ = std::move(handler); }
    // A close that is not the user's (the program ends) goes ahead.
    void AllowClose() { closeAllowed_ = true; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<void()> closeRequest_;
    bool closeAllowed_ = false;
};

}  // namespace vq
