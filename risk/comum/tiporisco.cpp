/*
 * Two helpers for the dialogs that edit a risk. One asks the server, for the session's customer,
 * which agent stands for an absent risk and fills four edits with the answer; the other holds a
 * step back until a risk type is picked. Neither keeps state between calls.
 */
#include "risk/comum/tiporisco.h"

#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/ui/controls.h"

#include <QRadioButton>

namespace qv::risk {

void PreencheRiscoAusente(
    qv::ui::TEdit* agente, qv::ui::TEdit* codESocial, qv::ui::TEdit* descricao, qv::ui::TEdit* fonte)
{
    int risco = 0, codigo = 0;
    QString eSocial, texto, retorno;
    bool ok = false;
    {
        TsmAnaliseRiscoClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        ok = proxy.RiscoAusente(Sessao.CliCodigo, risco, codigo, eSocial, texto, retorno);
    }
    // Leaving before the first setText is what keeps the fields as the user had them.
    if (!ok) {
        MensagemErro(QStringLiteral("Problemas para localizar o risco") + QStringLiteral("\r\n") + retorno,
            QStringLiteral("Atenção"));
        return;
    }
    agente->setText(QString::number(codigo));
    codESocial->setText(eSocial);
    descricao->setText(texto);
    fonte->setText(QStringLiteral("--"));
}

bool TipoDeRiscoEscolhido(qv::ui::TRadioGroup* tipos)
{
    // A negative index means that no button is checked; index 0 is already a valid choice.
    if (tipos->ItemIndex() >= 0)
        return true;
    // The record's default type is never taken for a type nobody chose.
    MsgInformacao(QStringLiteral("Selecione o Tipo de Risco. Verifique!"));
    tipos->Button(0)->setFocus(Qt::OtherFocusReason);
    return false;
}

} // namespace qv::risk
