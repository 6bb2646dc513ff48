#pragma once
// Qt widgets behind the control kinds that need behaviour of their own.
// User-interface thread only.

#include <QLineEdit>
#include <QTableWidget>

// A single-line edit with a character limit on what the user enters and an
// optional digits-only mode that refuses typed non-digits. Text set by the
// program is taken as it is, past the limit and with any characters.
class CEditWidget : public QLineEdit {
public:
    static constexpr int kDefaultLimit = 30000;

    explicit CEditWidget(QWidget* parent);
    void SetDigitsOnly(bool digitsOnly) { m_digitsOnly = digitsOnly; }
    bool IsDigitsOnly() const { return m_digitsOnly; }
    void SetLimit(int chars);
    int Limit() const { return m_limit; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_digitsOnly = false;
    int m_limit = kDefaultLimit;
};

// A report-style list: a table without row headers, check boxes in column 0
// when asked for, and a minimum row height. Tab leaves it for the next
// control; arrows move between rows and Space ticks the current row's box.
class CListViewWidget : public QTableWidget {
public:
    explicit CListViewWidget(QWidget* parent);
    unsigned ExtendedStyle() const { return m_extendedStyle; }
    void SetExtendedStyle(unsigned style);
    void SetMinimumRowHeight(int pixels);
    int RowHeight() const;
    QTableWidgetItem* Cell(int row, int column);  // created when missing

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ApplyRowHeight();
    unsigned m_extendedStyle = 0;
    int m_minimumRowHeight = 0;
};
