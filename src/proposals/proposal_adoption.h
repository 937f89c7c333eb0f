#pragma once

#include "app/prompter.h"
#include "corrections/action_outcome.h"
#include "corrections/correction_store.h"
#include "proposals/proposal_catalogue.h"

#include <QString>

namespace leitkern {

// Adopts memory proposal `index` of MEMORY_PROPOSAL_SETS into its target files of the store's
// root after asking, in the UI language `lang` ("de" or "en"). `unsaved_editor_path` is the
// path of the record open in the editor when it has unsaved changes, empty otherwise: an
// adoption into that file is refused. An index outside the catalogue does nothing. The
// retention cleanup has run when it returns; on success the caller's refresh re-reads the
// files and re-renders the proposals view and the history list.
ActionOutcome apply_selected_proposal(const CorrectionStore& store, int index, const QString& lang,
                                      const QString& unsaved_editor_path, Prompter& prompter);

// The same for any proposal; `index` only goes into the history entry.
ActionOutcome adopt_memory_proposal(const CorrectionStore& store, const MemoryProposal& proposal, int index,
                                    const QString& lang, const QString& unsaved_editor_path,
                                    Prompter& prompter);

// The confirmation question (title, text) in `lang`.
std::pair<QString, QString> proposal_question(const MemoryProposal& proposal, const QStringList& targets,
                                              const QString& lang);

}  // namespace leitkern
