@rem Clean-up hook that VRNCreator starts, hidden, at every exit.
@rem Its contents belong to the site; this sample does nothing.
@exit /b 0
