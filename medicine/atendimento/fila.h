#pragma once
// What the attendance screens share on the day's queue
// (dmArqClinico.cdsFilaAtendimento): the fields of a new queue row, and a
// scheduling's attendance cancelled on the user's word.
#include "core/util/mensagens.h"

#include <QString>

namespace qv::data {
class TClientDataSet;
}

namespace qv::medicine {

// The queue row being inserted or appended: the scheduling, the session's
// núcleo and post, the professional and exam that attend it, the employee, the
// server's time, not attended yet and the user's signature.
void PreencheFila(
    qv::data::TClientDataSet* fila, int atendimento, int profissional, int exame, int funcionario, const QString& nome);

// "Confirma o cancelamento do Atendimento?" (with `icone`); on yes the current
// row deleted and sent, the change undone when the server refuses it. Nothing
// when the dataset has no row.
void CancelaAtendimento(qv::data::TClientDataSet* fila, qv::MessageIcon icone);

} // namespace qv::medicine
