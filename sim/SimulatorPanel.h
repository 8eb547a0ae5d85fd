#pragma once

// The simulator build's "Simulated controllers" window: one row per controller
// with a button that plugs or unplugs it and one that makes it play a few notes.
//
// The editors run application-modal, which would block this window just when it
// matters (to watch the reconnect mask and the Midi Code View). So while a
// modal window is up, the panel is a transient of it: input reaches a modal
// window's transients. It never changes its parent for that: a re-parented
// window is made anew (unmapped, placed again, styled by its new parent).
// It stays above other windows, at the place it was given.

#include <QPointer>
#include <QWidget>

#include <vector>

class QGridLayout;
class QLabel;
class QPushButton;
class SimController;

class SimulatorPanel : public QWidget
{
    Q_OBJECT

public:
    explicit SimulatorPanel(QWidget* parent = nullptr);

    // Adds a row; the controller must outlive the panel.
    void addController(SimController* controller, const QString& title, bool playsNotes = true);

    int rowCount() const { return int(m_rows.size()); }
    QPushButton* plugButton(int row) const { return m_rows.at(row).plug; }
    QPushButton* notesButton(int row) const { return m_rows.at(row).notes; }
    QLabel* stateLabel(int row) const { return m_rows.at(row).state; }

    // Shows every row's plug state as it is now.
    void refresh();

    // The modal window the panel is a transient of now, if any.
    QWidget* host() const { return m_host; }

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct Row
    {
        SimController* controller;
        QLabel* state;
        QPushButton* plug;
        QPushButton* notes;  // null when the row plays no notes
    };

    void togglePlug(int row);
    void playNotes(int row);
    void updateRow(int row, const QString& error = QString());
    void followModal();

    std::vector<Row> m_rows;
    QGridLayout* m_layout;
    QPointer<QWidget> m_host;
};
