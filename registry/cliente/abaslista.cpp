#include "registry/cliente/abaslista.h"

#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "registry/cliente/clientecadastro.h"
#include "registry/empresa/ArqAdmCadEmpresa.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using qv::data::DataSetState;
using qv::data::TClientDataSet;

namespace qv::registry::cliente {

namespace {

// The base form's button maker, which is the descendants' own.
struct FormPadrao : TfrmPadrao {
    using TfrmPadrao::BotaoPadrao;
};

} // namespace

TClientDataSet* empresa()
{
    return dmArqAdmCadEmpresa->cdsEmpresa;
}

qv::data::TField* campoEmpresa(const char* nome)
{
    return empresa()->FieldByName(QLatin1String(nome));
}

void editaEmpresa()
{
    if (!Editando(empresa()))
        empresa()->Edit();
}

qv::ui::TcxButton* Botao(QWidget* parent, const char* nome, const QString& caption, int tag)
{
    return FormPadrao::BotaoPadrao(parent, nome, caption, tag);
}

qv::ui::TcxButton* Botao(
    QWidget* dono, const char* nome, const QString& texto, int tag, std::function<void()> clique, int imagem)
{
    auto* b = new qv::ui::TcxButton(texto, dono);
    b->setObjectName(QLatin1String(nome));
    qv::ui::SetTag(b, tag);
    if (imagem >= 0)
        b->setIcon(TfrmPadrao::imgPadrao16(imagem));
    if (texto.isEmpty()) {
        b->setFixedSize(26, 24);
        if (qstrncmp(nome, "btnPesq", 7) == 0)
            b->setToolTip(QStringLiteral("Pesquisar"));
    }
    QObject::connect(b, &QPushButton::clicked, b, [clique] { TfrmPadrao::Protegido(clique); });
    return b;
}

qv::ui::TDBRadioGroup* Radios(QWidget* dono, const char* nome, const QString& titulo, qv::data::TDataSource* fonte,
    const char* campo, const QStringList& itens, const QStringList& valores, int colunas)
{
    auto* r = new qv::ui::TDBRadioGroup(titulo, dono);
    r->setObjectName(QLatin1String(nome));
    r->SetItems(itens);
    r->SetValues(valores);
    r->SetColumns(colunas);
    r->SetDataSource(fonte);
    r->SetDataField(QLatin1String(campo));
    return r;
}

AbaLista MontaAbaLista(
    TfrmClienteCadastro*, qv::ui::TTabSheet* tab, const char* nomeGrade, qv::data::TDataSource* fonte)
{
    AbaLista a;
    auto* lay = new QVBoxLayout(tab);
    a.lblEmpresa = new QLabel(tab);
    a.lblEmpresa->setObjectName(QStringLiteral("lblEmpresa") + QLatin1String(nomeGrade).mid(3));
    QFont f = a.lblEmpresa->font();
    f.setBold(true);
    a.lblEmpresa->setFont(f);
    lay->addWidget(a.lblEmpresa);
    a.grade = new qv::ui::TDBGrid(tab);
    a.grade->setObjectName(QLatin1String(nomeGrade));
    a.grade->SetDataSource(fonte);
    lay->addWidget(a.grade, 1);
    a.pnlBotoes = new QWidget(tab);
    a.botoes = new QHBoxLayout(a.pnlBotoes);
    a.botoes->setContentsMargins(0, 4, 0, 0);
    a.botoes->addStretch(1);
    lay->addWidget(a.pnlBotoes);
    return a;
}

void AoMostrar(TfrmClienteCadastro* form, qv::ui::TTabSheet* tab, const AbaLista& aba, std::function<void()> aoMostrar)
{
    QLabel* rotulo = aba.lblEmpresa;
    QObject::connect(form->pcCliente, &qv::ui::TPageControl::OnChange, tab, [form, tab, rotulo, aoMostrar] {
        if (form->pcCliente->ActivePage() != tab)
            return;
        TfrmPadrao::Protegido([rotulo, aoMostrar] {
            if (rotulo)
                rotulo->setText(RazaoSocialEmpresa());
            aoMostrar();
        });
    });
}

void AoMostrar(TfrmClienteCadastro* form, qv::ui::TTabSheet* tab, std::function<void()> aoMostrar)
{
    AoMostrar(form, tab, AbaLista{}, std::move(aoMostrar));
}

int CodigoEmpresa()
{
    TClientDataSet* e = empresa();
    return e->Active() ? e->FieldByName(QStringLiteral("EMPCODIGO"))->AsInteger() : 0;
}

QString RazaoSocialEmpresa()
{
    TClientDataSet* e = empresa();
    return e->Active() ? e->FieldByName(QStringLiteral("EMPRAZAOSOCIAL"))->AsString() : QString();
}

void AbreDaEmpresa(TClientDataSet* ds)
{
    ds->Close();
    ds->Params().ParamByName(QStringLiteral("EMPCODIGO")).SetValue(CodigoEmpresa());
    ds->Open();
}

bool TemLinhas(TClientDataSet* ds)
{
    return ds && ds->Active() && !ds->IsEmpty();
}

bool Editando(TClientDataSet* ds)
{
    return ds && (ds->State() == DataSetState::Edit || ds->State() == DataSetState::Insert);
}

QString AssinaturaDaLinha(TClientDataSet* ds)
{
    return TemLinhas(ds) ? ds->FieldByName(QStringLiteral("ASSINA"))->AsString() : QString();
}

void Descarta(TClientDataSet* ds)
{
    if (!ds || !ds->Active())
        return;
    if (Editando(ds))
        ds->Cancel();
    if (ds->ChangeCount() > 0)
        ds->CancelUpdates();
}

bool AplicaAba(TClientDataSet* ds)
{
    if (Editando(ds))
        ds->Post();
    return ds->ApplyUpdates(0) == 0 && ds->ChangeCount() == 0;
}

bool AplicaLinha(TClientDataSet* ds)
{
    if (Editando(ds))
        ds->Post();
    if (ds->ChangeCount() == 0 || ds->ApplyUpdates(0) == 0)
        return true;
    ds->Edit();
    return false;
}

bool ExcluiLinha(TClientDataSet* ds)
{
    ds->Delete();
    if (ds->ApplyUpdates(0) == 0 && ds->ChangeCount() == 0)
        return true;
    ds->CancelUpdates(); // refused (the module showed why): the row stays listed
    return false;
}

} // namespace qv::registry::cliente
