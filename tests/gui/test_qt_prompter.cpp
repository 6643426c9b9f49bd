#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "platform/qt/QtPrompter.h"

namespace vq {
namespace {

// A real box as it comes up: whose dialog it is, its window hints and its text; answered with Enter
// on the keyboard, as a user would.
struct SeenBox {
    QWidget* owner = nullptr;
    Qt::WindowFlags flags;
    QString text;
};

SeenBox AskAndRead(const Prompt& prompt, Answer& answer) {
    SeenBox seen;
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        reader.stop();
        seen = {box->parentWidget(), box->windowFlags(), box->text()};
        QTest::keyClick(box->windowHandle(), Qt::Key_Return);
    });
    reader.start(10);
    QtPrompter prompter;
    answer = prompter.Ask(prompt);
    return seen;
}

TEST(QtPrompter, BoxBelongsToTheWindowInFrontAndOffersNoMinimiseOrMaximise) {
    QMainWindow main;
    main.show();
    QDialog progress;
    progress.show();
    progress.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&progress));

    // Over the active window.
    Answer answer = Answer::Cancel;
    SeenBox box = AskAndRead({"Stop?", "VQ Loader", Buttons::OkCancel, Icon::None}, answer);
    EXPECT_EQ(Answer::Ok, answer);
    EXPECT_EQ(&progress, box.owner);

    // The active window gone out of sight: the main window's dialog.
    progress.hide();
    box = AskAndRead(
        {"Communication error\r\nCOM1 (/dev/ttyS0): Permission denied", "VQ Loader", Buttons::Ok, Icon::None},
        answer);
    EXPECT_EQ(Answer::Ok, answer);
    EXPECT_EQ(&main, box.owner);
    EXPECT_EQ("Communication error\nCOM1 (/dev/ttyS0): Permission denied", box.text.toStdString());
    EXPECT_FALSE(box.flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(box.flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(box.flags & Qt::CustomizeWindowHint) << "the hints as given, not the toolkit's defaults";

    // A modal dialog in front (the multi-station window) while the user works in another program:
    // the modal dialog's, or a click on it could raise it over the box that it waits for.
    QDialog multi(&main);
    multi.setModal(true);
    multi.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&multi));
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(nullptr, QApplication::activeWindow());
    box = AskAndRead({"Stop?", "VQ Loader", Buttons::OkCancel, Icon::None}, answer);
    EXPECT_EQ(&multi, box.owner);
}

}  // namespace
}  // namespace vq
