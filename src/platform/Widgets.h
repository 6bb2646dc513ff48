#pragma once
// Qt widgets behind the control kinds that need behaviour of their own.
// User-interface thread only.

#include <QLineEdit>
#include <QTableWidget>
#include <functional>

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
    // The cells of this column are edited in place: a double click, F2 or
    // Enter opens the current row's. None (-1) at first.
    void SetEditableColumn(int column);
    // Told of each edit committed, with the cell's row and column.
    void SetEditedHandler(std::function<void(int row, int column)> edited) {
        m_edited = std::move(edited);
    }
    int EditableColumn() const { return m_editableColumn; }
    // Opens the row's cell of the editable column in place.
    void EditRow(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void commitData(QWidget* editor) override;

private:
    void ApplyRowHeight();
    unsigned m_extendedStyle = 0;
    int m_minimumRowHeight = 0;
    int m_editableColumn = -1;
    std::function<void(int row, int column)> m_edited;
};
