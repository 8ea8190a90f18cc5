#include "medicine/comum/movimentacao.h"

#include "core/admin/usuariomaster.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/session/sessao.h"
#include "platform/data/dataset.h"
#include "registry/profissional/comum.h"

#include <QScopeGuard>

#include <memory>

bool RegistraMovimentacaoComMotivo(const TMovimentacaoComMotivo& m)
{
    qv::data::TClientDataSet* mov = dmArqCadastroGeral->DataSet(QStringLiteral("cdsMovimentacao"));
    qv::registry::Reabre(mov, {{"EMPCODIGO", m.Empresa}, {"USUCODIGO", Sessao.UsuCodigo}});
    mov->Append();
    mov->FieldByName(QStringLiteral("MOVCODIGO"))->SetAsInteger(0);
    mov->FieldByName(QStringLiteral("EMPCODIGO"))->SetAsInteger(m.Empresa);
    mov->FieldByName(QStringLiteral("EMPRAZAOSOCIAL"))->SetValue(m.RazaoSocial);
    mov->FieldByName(QStringLiteral("USUCODIGO"))->SetAsInteger(m.Usuario);
    mov->FieldByName(QStringLiteral("MOVDATE"))->SetValue(m.Data);
    mov->FieldByName(QStringLiteral("MOVDESCRICAO"))->SetAsString(m.Descricao);
    mov->FieldByName(QStringLiteral("MOVTITULO"))->SetAsString(m.Titulo);
    bool salvo = false;
    const auto descarta = qScopeGuard([&] {
        if (!salvo && qv::registry::EmEdicao(mov))
            mov->Cancel();
    });
    auto motivo = std::make_unique<TfrmEmpMovMotivo>(nullptr);
    motivo->ShowModal();
    salvo = motivo->bMotivo;
    return salvo;
}
