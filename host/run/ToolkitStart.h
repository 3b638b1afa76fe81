#pragma once

#include <QApplication>

#include <memory>

class DisplayCheck;

// Makes the application object on the display checked, then lets go of the check's connection.
// When the display refuses the toolkit after all, ends the process with one line on standard
// error and exit status 2, rather than the toolkit's report and abort.
std::unique_ptr<QApplication> startApplication(DisplayCheck& display, int& argc, char** argv);
