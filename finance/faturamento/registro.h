#pragma once
// The billing screens of the client companies: the monthly invoice, the billing
// import it and the one-off invoice run, the billing preview of both kinds of
// company and the billing control report.
namespace qv::finance {
void RegistraFaturamentoEmpresas();
}
