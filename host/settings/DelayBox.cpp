/*
 * Lets a spin box hold a number of seconds but show and read it as minutes and seconds, or as a
 * word. Qt calls textFromValue() to show a value, and validate() and valueFromText() to read typed
 * text, both through parse(). Stepping works on the value alone and lands on whole minutes, within
 * the box's range.
 */
#include "DelayBox.h"

#include <QRegularExpression>

#include <algorithm>

DelayBox::DelayBox(const char* name, int minimum, int maximum, QWidget* parent) : QSpinBox(parent)
{
    setObjectName(name);
    setRange(minimum, maximum);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Taken when typing is done (Enter, or the focus leaving): "1 min 30 s" is typed through
    // "1", which is a delay of its own.
    setKeyboardTracking(false);
}

void DelayBox::setWordFor(int seconds, const QString& word)
{
    wordSeconds_ = seconds;
    word_ = word;
    update();
}

QString DelayBox::delayText(int seconds)
{
    // 45 gives "45 s", 600 gives "10 min", 90 gives "1 min 30 s" and 0 gives "0 s".
    const int minutes = seconds / 60, rest = seconds % 60;
    if (minutes == 0)
        return QString("%1 s").arg(rest);
    if (rest == 0)
        return QString("%1 min").arg(minutes);
    return QString("%1 min %2 s").arg(minutes).arg(rest);
}

QString DelayBox::textFromValue(int seconds) const
{
    if (seconds == wordSeconds_)
        return word_;
    return delayText(seconds);
}

int DelayBox::parse(const QString& text) const
{
    const QString typed = text.trimmed();
    if (!word_.isEmpty() && typed.compare(word_, Qt::CaseInsensitive) == 0)
        return wordSeconds_;
    if (!specialValueText().isEmpty() && typed.compare(specialValueText(), Qt::CaseInsensitive) == 0)
        return minimum();
    // "5" and "5 min" are minutes, "45 s" seconds, "1 min 30 s" both.
    static const QRegularExpression single(R"(^(\d{1,6})\s*(min|s)?$)");
    // Six digits at most keep the sum within a 32-bit long: 999999 * 60 + 999999 is 60999939.
    // Seconds may pass 59, so "1 min 90 s" is 150.
    static const QRegularExpression both(R"(^(\d{1,6})\s*min\s*(\d{1,6})\s*s$)");
    long total = 0;
    if (const QRegularExpressionMatch match = single.match(typed); match.hasMatch())
        total = match.captured(1).toLong() * (match.captured(2) == "s" ? 1 : 60);
    else if (const QRegularExpressionMatch match = both.match(typed); match.hasMatch())
        total = match.captured(1).toLong() * 60 + match.captured(2).toLong();
    else
        return -1;
    return total > maximum() ? -1 : int(total);
}

int DelayBox::valueFromText(const QString& text) const
{
    const int seconds = parse(text);
    return seconds < 0 ? value() : seconds;
}

QValidator::State DelayBox::validate(QString& text, int&) const
{
    const int seconds = parse(text);
    if (seconds >= minimum() && seconds <= maximum())
        return QValidator::Acceptable;
    // QSpinBox refuses keystrokes that make the text Invalid; Intermediate lets "1 m" stand on the
    // way to "1 min".
    return QValidator::Intermediate;
}

void DelayBox::stepBy(int steps)
{
    // To the next whole minute up or down, so that 90 s steps to 2 min and 1 min.
    const int current = value();
    // Up rounds down first and down rounds up first. From 90, up gives (1 + 1) * 60 = 120 and down
    // gives (149 / 60 - 1) * 60 = 60. A negative value, which stands for a word, steps up to 0 and
    // no lower.
    int target = 0;
    if (current < 0)
        target = steps > 0 ? 0 : current;
    else if (steps > 0)
        target = (current / 60 + steps) * 60;
    else
        target = ((current + 59) / 60 + steps) * 60;
    if (current >= 0 && target < 0)
        target = minimum();
    // With a minimum of 1, stepping down from 60 gives 0, which is raised to 1.
    setValue(std::clamp(target, minimum(), maximum()));
}
