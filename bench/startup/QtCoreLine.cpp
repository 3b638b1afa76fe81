// The baseline of `saverhost --version`: a Qt Core program that prints one line.
#include <QString>

#include <cstdio>

int main()
{
    std::printf("%s\n", qPrintable(QString::fromLatin1("qt-core-line 1.0")));
    return 0;
}
