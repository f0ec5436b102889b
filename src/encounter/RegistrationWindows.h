#pragma once
// The windows of the registration work that choosing a patient opens. The encounter
// reaches them by class name through the window registry and runs them modally through
// the modal-dialog seam; each is a QDialog that closes with QDialog::Accepted for OK.
// Until a class is registered the path that needs it answers as for a window that is
// not available. The two that fill a registration write it into the opener's visit (the
// encounter window's VisitContext, handed to them when they open). What each window
// offers the opener:
//
// "TfrmYS_YXGH" ("有效挂号窗体"), the patient's valid registrations to pick from:
//   Q_INVOKABLE void SetQueryYXGH(const QString& sql, const QVariantList& values)
//   opens its QueryYXGH on the statement (values bound in order); on OK the chosen row
//   is in the visit's CurGhxx.
// "TfrmYs_gh", the registration window: its QLabel children "Label1" and "Label2" carry
//   the opener's texts; on OK the visit's CurGhxx holds the category the doctor chose.
// "TFrmYS_BYZJTS" ("诊断对应的本院制剂"), the in-house preparations of a visit's diagnoses:
//   Q_INVOKABLE int QueryPreparations(const QString& GHID00)
//   runs its query for the visit and answers the number of rows; shown only when there
//   are any.

inline constexpr const char* RegistrationPickerClass = "TfrmYS_YXGH";
inline constexpr const char* RegistrationWindowClass = "TfrmYs_gh";
inline constexpr const char* PreparationsWindowClass = "TFrmYS_BYZJTS";
