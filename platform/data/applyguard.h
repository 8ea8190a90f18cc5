#pragma once
// ApplyGuard: a save that is not a row dialog's (docs/screens.md). apply()
// posts the edited row and every master above it being edited, and applies the
// set with no error tolerance; when the guard leaves its scope without the
// server having taken every change (a refusal, an error thrown on the way) and
// without commit(), whatever is still pending is undone: the edits cancelled
// and the changes not taken dropped, so that no later save sends them.
//
//   qv::data::ApplyGuard gravacao(cdsFuncionario);
//   cdsAfastamento->Append();
//   ...
//   if (!gravacao.apply(cdsAfastamento))
//       return; // refused: the data module told why, the row is gone
//
// A guard that took over pending changes of its caller's must not be used: it
// would drop them too.

namespace qv::data {

class TClientDataSet;

class ApplyGuard {
public:
    explicit ApplyGuard(TClientDataSet* applied);
    ~ApplyGuard();
    ApplyGuard(const ApplyGuard&) = delete;
    ApplyGuard& operator=(const ApplyGuard&) = delete;

    // Posts `row` (null: the applied set) and its masters being edited, then
    // applies; true, and committed, when nothing is left pending.
    bool apply(TClientDataSet* row = nullptr);
    // Leaves what is pending as it is.
    void commit() { committed_ = true; }
    bool committed() const { return committed_; }

    // Posts a row and every master above it that is being edited, from the
    // innermost out (the masters carry their details' changes).
    static void postWithMasters(TClientDataSet* row);
    // Cancels the edits of a row and of its masters and drops every change of
    // the applied set not yet taken.
    static void undo(TClientDataSet* applied, TClientDataSet* row = nullptr);

private:
    TClientDataSet* applied_;
    TClientDataSet* row_ = nullptr;
    bool committed_ = false;
};

} // namespace qv::data
