// The About box: what the calculator does and how to operate it.
#pragma once

#include <QDialog>

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

// Runs the box modally: 1 when closed with OK (or Enter), 0 from the window's Close.
int fnAbout(QWidget* parent);
