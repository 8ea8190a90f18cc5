// The search of a company's physicians with every module of start-up: it lists
// only that company's linked professionals, and "Relacionar Médico" links one
// through the client registry's professional dialog, opened by its class name.
#include "core/catalog/ArqConsulta.h"
#include "registry/tests/fixture.h"

#include "core/datamodules/ArqConsulta.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "registry/cliente/prestadores.h"
#include "registry/profissional/pesquisas.h"

using namespace registrytest;
using qv::data::TClientDataSet;
namespace consultaMedicosTeste = catalogo::ArqConsulta;

namespace {

// Adds to the demo set-up one helper that turns a data set into a list of names, so that a single
// comparison checks which rows are there, how many and in what order.
class MedicosEmpresa : public ServidorDemo {
protected:
    static QStringList nomes(TClientDataSet* ds)
    {
        QStringList r;
        // ReadRow counts rows from 1, hence the loop runs up to and including RecordCount; an
        // empty set gives an empty list.
        for (int i = 1; i <= ds->RecordCount(); ++i)
            ds->ReadRow(i, [&] { r << ds->FieldByName(QStringLiteral("PRONOME"))->AsString(); });
        return r;
    }
};

} // namespace

TEST_F(MedicosEmpresa, ListsTheCompanysPhysiciansAndRelatesOneThroughTheProfessionalDialog)
{
    const auto medicos = consultaMedicosTeste::cdsEmpProfissional::De(dmArqConsulta);
    medicos->Close();
    // The company is set while the set is closed, so that the Open below fetches with it.
    medicos.Params().EMPCODIGO().SetValue(1);
    medicos->Open();
    EXPECT_EQ(nomes(medicos), QStringList({"Ana Beatriz Souza", "Clínica Saúde Ocupacional Ltda"}));

    QStringList depois;
    // A modal dialog blocks the call that opens it, so each handler is armed before the click that
    // brings its dialog up. The three nest in opening order: the search arms the link dialog,
    // which arms the professional search.
    QuandoModal(QStringLiteral("frmPesqEmpMedico"), [&](QWidget* w) {
        auto* s = Como<TfrmPesqEmpMedico>(w);
        QuandoModal(QStringLiteral("frmEmpProfissionalManut"), [&](QWidget* d) {
            auto* f = Como<TfrmEmpProfissionalManut>(d);
            QuandoModal(QStringLiteral("frmPrestadorPesquisa"), [](QWidget* p) {
                auto* ps = Como<TfrmPrestadorPesquisa>(p);
                ps->edtPesquisa->setText(QStringLiteral("Carlos Eduardo"));
                ps->btnPesquisar->click();
                ps->btnOK->click();
            });
            // Returns once the professional search has closed through its OK, so the save below
            // already has the chosen professional.
            f->btnPesqProfissional->click();
            f->btnGravar->click();
            // A refused save would leave this dialog open and the test waiting in it; the boxes
            // shown are reported and the dialog is cancelled instead.
            if (f->isVisible()) {
                ADD_FAILURE() << textos().join('|').toStdString();
                f->btnCancelar->click();
            }
        });
        s->btnRelacionarMedico->click();
        // Taken while the search is still open and compared after it has closed.
        depois = nomes(s->dsDados->DataSet());
        // Puts the cursor on the newly linked row, the one OK then hands back.
        ASSERT_TRUE(s->dsDados->DataSet()->Locate(QStringLiteral("PRONOME"), QStringLiteral("Carlos Eduardo Lima")));
        s->btnOK->click();
    });
    int codigo = 0;
    QString nome, orgao, numero, estado;
    ASSERT_TRUE(TfrmPesqEmpMedico::RelacionarMedicoEmpresa(1, codigo, nome, orgao, numero, estado))
        << textos().join('|').toStdString();
    EXPECT_EQ(depois, QStringList({"Ana Beatriz Souza", "Carlos Eduardo Lima", "Clínica Saúde Ocupacional Ltda"}));
    EXPECT_GT(codigo, 0);
    EXPECT_EQ(nome, "Carlos Eduardo Lima");
    EXPECT_FALSE(orgao.isEmpty()); // the professional's registration comes with the choice

    // Another company's physicians are not among them.
    medicos->Close();
    // A company with no linked professionals gives an empty set rather than falling back to
    // company 1's rows.
    medicos.Params().EMPCODIGO().SetValue(3);
    medicos->Open();
    EXPECT_EQ(medicos->RecordCount(), 0);
}
