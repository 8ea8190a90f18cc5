/*
 * Prints the active employees of one company, sorted and laid out by the chosen grouping. Imprimir
 * opens cdsConfFuncAtivo for the company and stops with a message if it has no rows. Otherwise it
 * sorts the rows locally and, in the single template used for all three groupings, hides the pages
 * of the other two.
 */
#include "documents/relatorios/dlgfuncionarioativo.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/sys/clock.h"
#include "platform/ui/controls.h"

namespace nc = catalogo::ArqConsulta;

TfrmDlgFuncionarioAtivo::TfrmDlgFuncionarioAtivo(QWidget* parent)
    : TfrmDlgRelatorio(parent, "frmDlgFuncionarioAtivo", QStringLiteral("Relatório de Funcionários Ativos"), 1)
{
    TEscolhaEmpresa::Opcoes op;
    op.texto = TextoEmpresa::CodigoTracoEspacado;
    op.modulo = ChecaModulo::Medicina;
    op.textoAntesDaChecagem = true;
    empresa = new TEscolhaEmpresa(this, op);
    rdgAgrupar = new qv::ui::TRadioGroup(QStringLiteral(" Agrupar por "), this);
    rdgAgrupar->setObjectName(QStringLiteral("rdgAgrupar"));
    // The order of the items must match Agrupamento, since Imprimir switches on the item's
    // position.
    rdgAgrupar->SetItems({QStringLiteral("Funcionario"), QStringLiteral("Setor"), QStringLiteral("Função")});
    rdgAgrupar->SetColumns(3);
    rdgAgrupar->SetItemIndex(PorFuncionario);
    Linha(QString(), rdgAgrupar);
    Monta();
}

void TfrmDlgFuncionarioAtivo::Imprimir()
{
    using C = nc::cdsConfFuncAtivo::Campo;
    if (empresa->Codigo() == 0) {
        MsgInformacao(QStringLiteral("Selecione a empresa!"));
        return;
    }
    const nc::cdsConfFuncAtivo ds = nc::cdsConfFuncAtivo::De(dmArqConsulta);
    Abre(ds, [&] { ds.Params().EMPCODIGO().SetAsInteger(empresa->Codigo()); });
    if (Vazio(ds, QStringLiteral("Não Existe funcionário ativo na Empresa")))
        return;
    const QString fun = QStringLiteral("FuncionarioAtivoFun"), set = QStringLiteral("FuncionarioAtivoSet"),
                  fco = QStringLiteral("FuncionarioAtivoFco");
    // Joins field names with semicolons, the separator an index field list takes: fields A and B
    // become "A;B".
    auto ordem = [](std::initializer_list<QLatin1String> campos) {
        QStringList l;
        for (QLatin1String c : campos)
            l << QString(c);
        return l.join(QLatin1Char(';'));
    };
    QStringList ocultas;
    switch (rdgAgrupar->ItemIndex()) {
    case PorSetor:
        // SETCODIGO after SETNOME keeps the rows of two sectors with the same name from mixing.
        ds->SetIndexFieldNames(ordem({C::POSCODIGO, C::SETNOME, C::SETCODIGO, C::FUNNOME}));
        ocultas = {fun, fco};
        break;
    case PorFuncao:
        ds->SetIndexFieldNames(ordem({C::POSCODIGO, C::FCONOME, C::FUNNOME}));
        ocultas = {fun, set};
        break;
    // Grouping by employee ends here, as would no selection at all: rows by post, then by employee
    // name.
    default:
        ds->SetIndexFieldNames(ordem({C::POSCODIGO, C::FUNNOME}));
        ocultas = {set, fco};
        break;
    }
    // There is no date range to choose in this dialog, so Periodo carries today's date.
    Visualiza({QStringLiteral("RelFuncionarioAtivo.fr3"),
        {{QStringLiteral("Cabecalho"), empresa->edtEmpresa->text()},
            {QStringLiteral("Periodo"), Data(qv::sys::Clock::today())}, {QStringLiteral("Usuario"), Sessao.UsuNome}},
        ocultas});
}
