#pragma once

#include "app/settings.h"
#include "support/scripted_prompter.h"
#include "support/temp_root.h"
#include "ui/instruction_gui.h"

#include <QMainWindow>
#include <QString>

#include <memory>

// A shown main window over a temporary root with one rule file, in the given language.
struct GuiSession {
    TempSettings settings;
    TempRoot root;
    ScriptedPrompter prompter;
    std::unique_ptr<leitkern::InstructionGui> gui;

    void start(const QString& lang)
    {
        root.write_text(QStringLiteral("AGENTS.md"), QStringLiteral("# Kern\n- Regel.\n"));
        open_window(lang);
    }

    // The main window over the root as its files stand now.
    void open_window(const QString& lang)
    {
        leitkern::set_root_from_cli(true);
        leitkern::set_instruction_root(root.path(), false);
        leitkern::InstructionGui::Options options;
        options.prompter = &prompter;
        options.lang = lang;
        gui = std::make_unique<leitkern::InstructionGui>(options);
        gui->window()->show();
    }
};
