#include "app/command_line.h"
#include "app/platform.h"
#include "app/settings.h"
#include "ui/instruction_gui.h"

#include <QApplication>
#include <QCoreApplication>

#include <iostream>
#include <memory>

int main(int argc, char* argv[])
{
    leitkern::GuiCommandLine command;
    {
        // Help, version and usage errors must work without a display, so the command line is
        // read before the window system is touched.
        QCoreApplication core(argc, argv);
        leitkern::initialize_root();
        command = leitkern::parse_gui_command_line(QCoreApplication::arguments().mid(1));
    }
    if (command.action == leitkern::GuiCommandLine::Action::Exit) {
        // The texts already carry the platform's line ends.
        leitkern::platform::use_binary_standard_streams();
        std::cout << command.out.toStdString() << std::flush;
        std::cerr << command.err.toStdString() << std::flush;
        return command.exit_code;
    }

    QApplication app(argc, argv);
    leitkern::InstructionGui gui;
    gui.run();
    return 0;
}
