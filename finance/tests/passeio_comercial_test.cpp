// The registry's contact editor in its pre-client mode, walked through the
// program as the pre-client register opens it: the commercial module found by
// name once the finance subsystem is registered, a contact of a demo pre-client
// typed key by key, a name already given refused, the contact saved and read
// back from the stand-in.
#include "core/main/subsistema.h"
#include "core/registro/telas.h"
#include "core/testing/modal.h"
#include "core/testing/passeio.h"
#include "finance/datamodules/ArqComercial.h"
#include "finance/subsistema.h"
#include "finance/tests/passeio_financeiro.h"
#include "platform/testing/testing.h"
#include "platform/ui/dbcontrols.h"
#include "registry/subsistema.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace qvtest;
using namespace financetest;
using qv::data::TClientDataSet;

namespace {

class PasseioComercial : public Passeio {
public:
    // The editor of the current row of the pre-client's contacts, walked by fn.
    void cadastra(std::function<void(QWidget*)> fn)
    {
        bool viu = false;
        QuandoModal(QStringLiteral("frmClienteContatoCadastro"), [&, fn](QWidget* d) {
            viu = true;
            fn(d);
        });
        QVariantMap v{{QStringLiteral("PRECLIENTE"), true}};
        qv::core::ChamaRotina(QStringLiteral("CadastraContato"), v);
        EXPECT_TRUE(viu);
    }
};

} // namespace

TEST_F(PasseioComercial, ContatoDePreClienteDigitadoGravadoELidoDoServidor)
{
    ASSERT_NE(dmArqComercial, nullptr);
    TClientDataSet* contatos = dmArqComercial->cdsCadClienteContato;
    dmArqComercial->MontaSQLCadClienteContato(24001);
    contatos->Open();
    ASSERT_EQ(contatos->RecordCount(), 2);
    // The copy the editor looks a new name up in, as the register takes it.
    TdmArqComercial::CopiaDados(contatos, dmArqComercial->cdsCloneContato);

    // A name already given (in another case) is refused and the row discarded.
    contatos->Append();
    cadastra([&](QWidget* d) {
        digita(acha<QLineEdit>(d, "edtConNome"), QStringLiteral("ANA souza"));
        caixas.clear();
        clica(acha<QAbstractButton>(d, "btnGravar"));
        EXPECT_EQ(caixas.texts().join(QLatin1Char('|')), QStringLiteral("Já existe um contato com o nome informado!"));
        EXPECT_TRUE(d->isVisible());
        clica(acha<QAbstractButton>(d, "btnCancelar"));
    });
    EXPECT_EQ(contatos->RecordCount(), 2);

    contatos->Append();
    cadastra([&](QWidget* d) {
        // typed as it comes; the name box gives each word its capital as the registers do
        digita(acha<QLineEdit>(d, "edtConNome"), QStringLiteral("Joana D'Arc Simões"));
        digita(acha<QLineEdit>(d, "edtConCargo"), QStringLiteral("Técnica de Segurança"));
        digita(acha<QLineEdit>(d, "edtConDepartamento"), QStringLiteral("SESMT"));
        auto* tipo = acha<QComboBox>(d, "cbxConTipoTel");
        foca(tipo);
        for (int i = 0; i <= tipo->count() && tipo->currentText() != QLatin1String("Celular"); ++i)
            QTest::keyClick(tipo, i == 0 ? Qt::Key_Home : Qt::Key_Down);
        EXPECT_EQ(tipo->currentText(), QStringLiteral("Celular"));
        digita(acha<QLineEdit>(d, "edtConDDD"), QStringLiteral("11"));
        digita(acha<QLineEdit>(d, "edtTelefone"), QStringLiteral("912345678"));
        digita(acha<QLineEdit>(d, "edtConEmail"), QStringLiteral("Joana.Simoes@PaoDourado.example"));
        digita(acha<QPlainTextEdit>(d, "mmObsContato"), QStringLiteral("Prefere contato pela manhã."));
        d->grab().save(qv::testing::outputDir(QStringLiteral("finance/passeio")) + "/contato_pre_cliente.png");
        caixas.clear();
        clica(acha<QAbstractButton>(d, "btnGravar"));
        EXPECT_FALSE(d->isVisible()) << caixas.texts().join(QLatin1Char('|')).toStdString();
    });
    ASSERT_EQ(contatos->RecordCount(), 3);
    EXPECT_EQ(contatos->FieldByName("CEPCODIGO")->AsInteger(), 24001); // from the query, on the server
    ASSERT_EQ(contatos->ApplyUpdates(0), 0) << caixas.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(
        banco(QStringLiteral("SELECT CECNOME || '/' || CECCARGO || '/' || CECDEPARTAMENTO || '/' || "
                             "CECTIPOTELEFONE || '/' || CECDDD || '/' || CECTELEFONE || '/' || CECEMAIL || '/' || "
                             "CECOBSERVACAO FROM COMEMPCONTATO WHERE CEPCODIGO = 24001 AND CECCODIGO > 3"))
            .toString(),
        QStringLiteral("Joana D'arc Simões/Técnica de Segurança/SESMT/Celular/11/912345678/"
                       "Joana.Simoes@PaoDourado.example/Prefere contato pela manhã."));

    // Read again: the server's code, and editing makes no name check.
    dmArqComercial->MontaSQLCadClienteContato(24001);
    contatos->Open();
    ASSERT_TRUE(contatos->Locate(QStringLiteral("CECNOME"), QStringLiteral("Joana D'arc Simões")));
    EXPECT_GT(contatos->FieldByName("CECCODIGO")->AsInteger(), 3);
    contatos->Edit();
    cadastra([&](QWidget* d) {
        EXPECT_EQ(acha<QLineEdit>(d, "edtConDepartamento")->text(), QStringLiteral("SESMT"));
        digita(acha<QLineEdit>(d, "edtConNome"), QStringLiteral("Ana Souza"));
        clica(acha<QAbstractButton>(d, "btnCancelar"));
    });
    EXPECT_EQ(contatos->FieldByName("CECNOME")->AsString(), QStringLiteral("Joana D'arc Simões"));
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}
