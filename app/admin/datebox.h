#pragma once
// A date field that may also be empty: an empty box reads as no date, so the dialog that
// owns it can ask for one.

#include <QDate>
#include <QDateEdit>

class DateBox : public QDateEdit
{
    Q_OBJECT
public:
    explicit DateBox(QWidget *parent = nullptr);

    bool HasDate() const;
    // The date shown; an invalid date when the box is empty.
    QDate Value() const;
    // An invalid date empties the box.
    void SetValue(const QDate &date);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
