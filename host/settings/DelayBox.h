#pragma once

#include <QSpinBox>

// A delay in seconds, shown as people read one: "10 min", "1 min 30 s", "45 s", exactly as
// stored. The arrows step by whole minutes; a typed number without a unit is minutes. The
// lowest value may stand for a word ("Never", "At once"), and so may one more value with
// `setWordFor` (lock after 0: at once).
class DelayBox : public QSpinBox {
    Q_OBJECT
public:
    DelayBox(const char* name, int minimum, int maximum, QWidget* parent = nullptr);

    // Shows `word` in place of `seconds`, and takes the word typed back.
    void setWordFor(int seconds, const QString& word);

    void stepBy(int steps) override;

    // "1 min 30 s" for 90.
    static QString delayText(int seconds);

protected:
    QString textFromValue(int seconds) const override;
    int valueFromText(const QString& text) const override;
    QValidator::State validate(QString& text, int& position) const override;

private:
    // The seconds `text` means, or -1 when it is no delay.
    int parse(const QString& text) const;

    int wordSeconds_ = -2;
    QString word_;
};
