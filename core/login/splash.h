#pragma once
// The splash window of the start-up: version, status line and gauge.
#include <QWidget>

class QLabel;
class QProgressBar;

class TfrmSplash : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget* parent = nullptr);

    QLabel* lblVersao;
    QLabel* lblStatus;
    QProgressBar* Gauge1;

    // Writes the status line and advances the gauge by `avanco` (10 by default).
    void Status(const QString& texto, int avanco = 10);

protected:
    void paintEvent(QPaintEvent* e) override;
};

extern TfrmSplash* frmSplash;
