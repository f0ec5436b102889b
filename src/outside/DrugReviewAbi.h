#ifndef MZYS_DRUG_REVIEW_ABI_H
#define MZYS_DRUG_REVIEW_ABI_H
/*
 * The C entries of the drug-review services as the workstation calls them, in the
 * translation of OutsideLibraryAbi.h (plain C functions, texts as zero-terminated UTF-8).
 *
 * The review calls of the save (PASS's review of the lines, DT's verdict, TYT's answer)
 * are made from a thread of the workstation's own, so that the save can stop waiting for
 * a service that does not answer (outside/ReviewCalls.h). Those entries must not open
 * windows; every other entry is called on the user-interface thread and may show the
 * service's own windows before it returns.
 *
 * "DIFPassDll.dll" (PASS, libDIFPassDll.so): kept loaded from the start to the end of
 * the program; the start takes all thirteen entries and calls PassInit and
 * PassSetControlParam.
 *
 * "dtywzxUI.dll" (DT, libdtywzxUI.so): loaded for each call. dtywzxUI (OutsideLibraryAbi.h)
 * answers a number; dtywzxUIReply answers the text the bound form of the library gives
 * (switch "Y").
 *
 * "Midlayer.dll" (libMidlayer.so) stands for the automation object
 * "Midlayer.ComInterface" of the TYT review: creating the object is loading the library
 * and finding its review call checkDrugSecurityWS; the library stays loaded to the end.
 */
#ifdef __cplusplus
extern "C" {
#endif

/* ---- PASS --------------------------------------------------------------------------- */
/* user "empNo/empName", department "deptNo/deptName", mode 10; 1 = ready. */
typedef int (*PassInit_Fn)(const char* user, const char* department, int mode);
typedef int (*PassSetControlParam_Fn)(int a, int b, int c, int d, int e);
typedef int (*PassQuit_Fn)(void);
/* The library's state for a code: "0" non-zero when ready for a patient; a function's
   code 1 when that function is available. */
typedef int (*PassGetState_Fn)(const char* query);
typedef int (*PassDoCommand_Fn)(int command);
/* card number, registration number, name, sex, birth date "YYYY-MM-DD", weight, height,
   "deptNo/deptName", "empNo/empName", and one more text, all as the encounter hands them. */
typedef int (*PassSetPatientInfo_Fn)(const char* card, const char* registration, const char* name, const char* sex,
                                     const char* birth, const char* weight, const char* height, const char* department,
                                     const char* doctor, const char* extra);
/* One drug line before a review: line number, drug code, name, single dose, dose unit,
   frequency, start date, end date, usage, group, "0", the doctor. */
typedef int (*PassSetRecipeInfo_Fn)(const char* line, const char* drug, const char* name, const char* dose,
                                    const char* unit, const char* frequency, const char* start, const char* end,
                                    const char* usage, const char* group, const char* flag, const char* doctor);
/* The drug the query commands and the floating hint refer to: code, name, unit, usage. */
typedef int (*PassSetQueryDrug_Fn)(const char* drug, const char* name, const char* unit, const char* usage);
/* The warning level of a line sent (its number as text). */
typedef int (*PassGetWarn_Fn)(const char* line);
typedef int (*PassSetFloatWinPos_Fn)(int left, int top, int right, int bottom);

/* ---- DT ----------------------------------------------------------------------------- */
/* dtywzxUI of the bound form: command, 0, text; the library's reply text goes to reply
   (at most capacity bytes, zero included). The result is not used. */
typedef int (*dtywzxUIReply_Fn)(int command, int second, const char* text, char* reply, int capacity);

/* ---- TYT ---------------------------------------------------------------------------- */
/* The review: the request document lies in requestFile ("TYTCFSC_INPUT.XML" in the
   workstation's private exchange folder); the service reads it there and writes its answer
   document to answerFile in the same folder, where the workstation alone reads it. mode is
   "1". 0 = answered (an answer of "-101" or an empty file: nothing to light). */
typedef int (*checkDrugSecurityWS_Fn)(const char* requestFile, const char* mode, const char* answerFile);
/* The service's own windows; results are not used. */
typedef int (*getDrugAlert_Fn)(const char* lineKey);
typedef int (*getDrugAlertDetail_Fn)(void);
typedef int (*getPrescription_Fn)(const char* diseaseCode);
typedef int (*getDrugExplain_Fn)(const char* drugCode);
typedef int (*sysConfig_Fn)(void);
typedef int (*accessIFMI_Fn)(const char* topic);
typedef int (*getPdssPrescription_Fn)(void);

#ifdef __cplusplus
}
#endif

#endif
