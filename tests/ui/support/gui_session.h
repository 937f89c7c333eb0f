#pragma once

#include "app/clock.h"
#include "app/settings.h"
#include "support/scripted_prompter.h"
#include "support/temp_root.h"
#include "ui/instruction_gui.h"

#include <QMainWindow>
#include <QString>

#include <memory>

// A shown main window over a temporary root, in the given language. Tests with their own
// files write them into `root` and call open_window; start() brings one rule file.
struct GuiSession {
    TempSettings settings;
    TempRoot root;
    ScriptedPrompter prompter;
    std::unique_ptr<leitkern::InstructionGui> gui;

    GuiSession() = default;
    GuiSession(const GuiSession&) = delete;
    GuiSession& operator=(const GuiSession&) = delete;
    // The window goes before the settings and the root it reads; a pinned clock goes with it.
    ~GuiSession()
    {
        gui.reset();
        leitkern::set_clock_for_tests({});
    }

    void start(const QString& lang)
    {
        root.write_text(QStringLiteral("AGENTS.md"), QStringLiteral("# Kern\n- Regel.\n"));
        open_window(lang);
    }

    // The main window over the root as its files stand now; without `root_from_cli` the
    // window finds its root as a start without arguments does.
    void open_window(const QString& lang, bool root_from_cli = true)
    {
        gui.reset();
        leitkern::set_root_from_cli(root_from_cli);
        if (root_from_cli)
            leitkern::set_instruction_root(root.path(), false);
        leitkern::InstructionGui::Options options;
        options.prompter = &prompter;
        options.lang = lang;
        gui = std::make_unique<leitkern::InstructionGui>(options);
        gui->window()->show();
    }
};
