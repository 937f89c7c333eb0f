#include "repetitions/lift.h"

namespace leitkern {

QStringList LiftPlan::paths() const
{
    QStringList out{central.path};
    for (const LiftTarget& target : projects)
        out << target.path;
    return out;
}

QStringList lift_wordings(const RepeatRow&)
{
    return {};
}

Result<LiftPlan> plan_lift(const QString&, const Catalogue&, const RepeatRow&, const QString&, const QString&)
{
    return Result<LiftPlan>::failure(QStringLiteral("not yet"));
}

std::pair<QString, QString> lift_question(const LiftPlan&, const QString&)
{
    return {};
}

ActionOutcome apply_lift(const CorrectionStore&, const LiftPlan&, const QString&, const QString&, Prompter&)
{
    return {};
}

ActionOutcome lift_repeat_row(const CorrectionStore&, const Catalogue&, const RepeatRow&, const QString&,
                              const QString&, const QString&, Prompter&)
{
    return {};
}

}  // namespace leitkern
