/*
 * Builds the logo group and moves JPEG pictures between a file, a blob field and the bound
 * picture. MontaGrupoLogo only creates and binds the controls; the form connects the buttons and
 * calls CarregaLogoNoCampo or LimpaLogoDoCampo. Both change the field of the current row and then
 * refresh through MostraLogoDoCampo, and neither posts the row, so saving or cancelling stays with
 * the form.
 */
#include "registry/nucleo/logo.h"

#include "core/forms/padrao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "registry/profissional/comum.h"

#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QVBoxLayout>

namespace qv::registry {

namespace {

// A JPEG file begins with the SOI marker followed by another marker.
bool ehJpegLogo(const QByteArray& bytes)
{
    // The casts are needed because char may be signed, and 0xFF would then compare as -1.
    return bytes.size() > 3 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8 && uchar(bytes[2]) == 0xFF;
}

} // namespace

GrupoLogo MontaGrupoLogo(BotaoDoForm botao, QWidget* dono, qv::data::TDataSource* fonte, const QString& campo,
    int alturaMinima, bool comLimpar)
{
    GrupoLogo g;
    g.grupo = new QGroupBox(QStringLiteral(" Logo "), dono);
    g.grupo->setObjectName(QStringLiteral("grpLogo"));
    auto* l = new QVBoxLayout(g.grupo);
    g.imagem = new qv::ui::TDBImage(g.grupo);
    g.imagem->setObjectName(QStringLiteral("imgLogo"));
    g.imagem->setMinimumSize(200, alturaMinima);
    g.imagem->setFrameShape(QFrame::Box);
    g.imagem->SetDataSource(fonte);
    g.imagem->SetDataField(campo);
    g.pesquisar = botao(g.grupo, "btnPesquisarLogo", QStringLiteral("Pesquisar"), 1, {}, false);
    g.pesquisar->setIcon(TfrmPadrao::imgPadrao16(1));
    g.pesquisar->setToolTip(QStringLiteral("As imagens deverão obrigatoriamente estar na extenção JPEG"));
    l->addWidget(g.imagem, 1);
    // Without "Limpar" the function ends here and g.limpar stays null, so a caller must not
    // connect it.
    if (!comLimpar) {
        l->addWidget(g.pesquisar);
        return g;
    }
    g.limpar = botao(g.grupo, "btnLimparLogo", QStringLiteral("Limpar"), 1, {}, false);
    g.limpar->setToolTip(QStringLiteral("Limpa o logo cadastrado atualmente"));
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(g.pesquisar);
    botoes->addWidget(g.limpar);
    l->addLayout(botoes);
    l->addStretch(1);
    return g;
}

void MostraLogoDoCampo(qv::ui::TDBImage* imagem, qv::data::TClientDataSet* ds, const QString& campo)
{
    // The bound picture follows the field; an empty logo clears it.
    if (!ds->Active() || ds->IsEmpty() || ds->FieldByName(campo)->IsNull())
        imagem->clear();
    // The reset runs in every case, so the picture reads its field again after a change.
    imagem->DataLink().Reset();
}

bool CarregaLogoNoCampo(
    qv::ui::TDBImage* imagem, qv::data::TClientDataSet* ds, const QString& campo, const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        MsgInformacao(QStringLiteral("Não foi possível abrir a imagem %1.").arg(QFileInfo(arquivo).fileName()));
        return false;
    }
    // The size is checked before anything is read into memory. The limit is 4 * 1024 * 1024 =
    // 4194304 bytes, and a file of exactly that size still passes.
    if (f.size() > kTamanhoMaximoLogo) {
        MsgInformacao(QStringLiteral("A imagem tem mais de %1 MB. Escolha uma imagem menor.")
                          .arg(kTamanhoMaximoLogo / (1024 * 1024)));
        return false;
    }
    const QByteArray bytes = f.read(kTamanhoMaximoLogo + 1);
    // The marker test is cheap and comes first; decoding then shows that the rest is a readable
    // picture and not just a JPEG beginning.
    if (!ehJpegLogo(bytes) || QImage::fromData(bytes, "JPEG").isNull()) {
        MsgInformacao(QStringLiteral("As imagens deverão obrigatoriamente estar na extensão JPEG."));
        return false;
    }
    // The row goes into edit only after all the checks, so a refused file leaves its state as it
    // was.
    if (!EmEdicao(ds))
        ds->Edit();
    ds->FieldByName(campo)->SetAsBytes(bytes);
    MostraLogoDoCampo(imagem, ds, campo);
    return true;
}

void LimpaLogoDoCampo(qv::ui::TDBImage* imagem, qv::data::TClientDataSet* ds, const QString& campo)
{
    if (!ds->Active())
        return;
    if (!EmEdicao(ds))
        ds->Edit();
    ds->FieldByName(campo)->Clear();
    MostraLogoDoCampo(imagem, ds, campo);
}

} // namespace qv::registry
