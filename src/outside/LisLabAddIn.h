#ifndef MZYS_LIS_LAB_ADD_IN_H
#define MZYS_LIS_LAB_ADD_IN_H
/*
 * The laboratory add-in. The old workstation created the automation object
 * "LIS_LABADD_In.clsinidb" by its program id and called its method getloadlabbrow with
 * one text, late-bound. Here it is a plugin library of the laboratory vendor's,
 * "LIS_LABADD_In.dll" (the file libLIS_LABADD_In.so in the program folder, see
 * OutsideLibraryFileName), loaded for each call like the other outside libraries:
 * its entry CreateLisLabAddIn makes the object, the workstation calls the method, deletes
 * the object and unloads the library.
 *
 * The object is a C++ class of the plugin built with the workstation's compiler and
 * standard library: a failure inside the method is thrown as an exception derived from
 * std::exception, whose what() is the text the user is shown.
 */

#ifdef __cplusplus
class ILisLabAddIn {
public:
    virtual ~ILisLabAddIn() = default;
    // clsinidb.getloadlabbrow: the add-in's own work for the text (UTF-8) handed over.
    virtual void getloadlabbrow(const char* argument) = 0;
};

extern "C" {
/* Creates the add-in's object; the caller deletes it before unloading the library. */
typedef ILisLabAddIn* (*CreateLisLabAddIn_Fn)(void);
}
#endif

#endif
